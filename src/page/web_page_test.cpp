/*
 * Checks the page's functions against exact texts: the options read from the fields, the plan of
 * files, the converted bytes with their warnings and preview, and the JSON. Most conversion tests
 * go through one helper, which plans a single file, converts it in memory and hands back the
 * result and the output. One large test runs the same file through the page and through other ways
 * of converting, and asks for equal bytes, counts and warnings. The expected messages are written
 * out in full, so a change of wording in the rules shows up here too.
 */
#include "page/web_page.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/convert_bytes.hpp"
#include "page/zip_crc.hpp"
#include "rules/messages.hpp"

namespace tavrik {
namespace {

using namespace std::string_literals;

const std::string header = "H1\r\nH2\r\nH3\r\nH4\r\n";
// Twelve fields: the fifth, "old", is the date the conversion replaces, and the eleventh is the
// stamp it reads.
const std::string record = "WP,1,X,46.5,old,11.7,18,1,0,100.0,05-MAY-09 1:20:30PM,r";
// Its eleventh field, "soon", is no stamp, so the whole record, "old" included, must come out as
// it went in.
const std::string no_stamp = "WP,2,Y,46.5,old,11.7,18,1,0,100.0,soon,r";

// Each case gives the four texts as typed and what must come of them. The seconds are the shift
// worked out: "+2" is 2 * 3600 = 7200, and "-5:30" is -(5 * 3600 + 30 * 60) = -19800.
TEST(PageOptions, ReadAsTheCommandLineReadsFormatShiftAndZone) {
    const struct {
        std::string forms, shift, zone, browser_zone;
        std::size_t form_count;
        std::int32_t seconds;
        std::string zone_name;  // the zone read; empty: none
        std::string error, wrong_field;
    } cases[] = {
        {"", "", "", "Europe/Berlin", 0, 0, "", "", ""},
        {"%d/%m/%Y %H:%M", "+2", "", "", 1, 7200, "", "", ""},
        // One form a line, blank lines passed over, either line end; blanks around the shift and zone too.
        {"%d/%m/%Y %H:%M\r\n\n%d.%m.%Y %H:%M\n", " -5:30 ", " america/new_york ", "", 2, -19800, "America/New_York", "",
         ""},
        {"%d/%m/%Y %H:%M\n%Q", "", "", "", 1, 0, "", "error: bad time-stamp form \"%Q\": unknown %Q", "forms"},
        {"", "2", "", "", 0, 0, "",
         "error: bad shift \"2\": give a sign, then weeks (w), days (d) or hours with optional :minutes[:seconds], at "
         "most 3000 weeks, such as +2, -5:30 or +1024w",
         "shift"},
        // local is the browser's zone, in its older spelling too; one it cannot name is the field's error.
        {"", "", "local", "Asia/Calcutta", 0, 0, "Asia/Kolkata", "", ""},
        {"", "", "local", "Etc/Unknown", 0, 0, "",
         "error: cannot tell this computer's zone from \"Etc/Unknown\": choose its name from the Zone field's list, "
         "such as Europe/Berlin",
         "zone"},
        {"", "", "Europe/Berln", "", 0, 0, "",
         "error: unknown zone \"Europe/Berln\"; the closest: Europe/Berlin, Europe/Dublin, Europe/Jersey (the Zone "
         "field's list holds them all)",
         "zone"},
        {"", "", "Paris", "", 0, 0, "",
         "error: unknown zone \"Paris\"; the closest: Europe/Paris, PRC, Eire (the Zone field's "
         "list holds them all)",
         "zone"},
    };
    for (const auto& c : cases) {
        const page_options options = read_page_options(c.forms, c.shift, c.zone, c.browser_zone);
        EXPECT_EQ(options.error, c.error) << c.forms << " | " << c.shift << " | " << c.zone;
        EXPECT_EQ(options.wrong_field, c.wrong_field) << c.forms << " | " << c.shift << " | " << c.zone;
        // After an error the fields are not all read, so there is nothing more to compare.
        if (!c.error.empty()) continue;
        EXPECT_EQ(options.reading.forms.size(), c.form_count) << c.forms;
        // An unset shift and one of 0 look alike here; the cases with 0 seconds are those with no
        // shift typed or with an error.
        EXPECT_EQ(options.reading.shift.value_or(0), c.seconds) << c.shift;
        EXPECT_EQ(options.reading.zone ? options.reading.zone->name() : "", c.zone_name) << c.zone;
    }
}

// The page plans what it was given as the command line plans a run.
TEST(PlanPage, OrdersNamesAndMessagesAsTheCommandLine) {
    using action = page_step::action;
    // Puts a plan into lines of action, entry path, and then the output or the message. Comparing
    // the whole list checks the order and the texts together, and a file passed over without a
    // word shows as a line that is not there.
    const auto planned = [](const std::vector<page_entry>& entries) {
        std::vector<std::string> lines;
        for (const page_step& step : plan_page(entries)) {
            // Indexed by the action's number, so the words must stand in the enum's order:
            // convert, skipped, error.
            const char* const actions[] = {"convert ", "skipped ", "error "};
            lines.push_back(actions[static_cast<int>(step.what)] + entries[step.entry].path + " " +
                            (step.what == action::convert ? step.output : step.message));
        }
        return lines;
    };
    using lines = std::vector<std::string>;
    // Files given together: by the bytes of their names; the command line's messages.
    EXPECT_EQ(planned({{"trip.txt"}, {"trip_.wpt"}, {"\u00dcber.wpt"}, {"Zug.wpt"}, {"trip.wpt"}, {"ab"}}),
              (lines{"convert Zug.wpt Zug_.wpt",
                     "error ab error: cannot convert ab: its name is shorter than four characters",
                     "convert trip.txt trip_.wpt",
                     "error trip.wpt error: cannot convert trip.wpt: trip.txt gives the same output trip_.wpt",
                     "skipped trip_.wpt skipped trip_.wpt: it is the output of trip.txt",
                     "convert \u00dcber.wpt \u00dcber_.wpt"}));
    // A folder as -r walks it, whatever order the browser gave: files first,
    // then subfolders; hidden entries, other files and earlier outputs passed over.
    EXPECT_EQ(planned({{"m/b/x.wpt", true},
                       {"m/c.wpt", true},
                       {"m/b.wpt", true},
                       {"m/.git/h.wpt", true},
                       {"m/a_.wpt", true},
                       {"m/notes.txt", true},
                       {"m/a.wpt", true},
                       {"m/b/.h.wpt", true},
                       {"m/A.WPT", true}}),
              (lines{"convert m/A.WPT m/A_.wpt", "convert m/a.wpt m/a_.wpt", "convert m/b.wpt m/b_.wpt",
                     "convert m/c.wpt m/c_.wpt", "convert m/b/x.wpt m/b/x_.wpt"}));
    // Files given alone come before the folders given with them.
    EXPECT_EQ(planned({{"z/y.wpt", true}, {"zz.wpt"}, {"a/x.wpt", true}}),
              (lines{"convert zz.wpt zz_.wpt", "convert a/x.wpt a/x_.wpt", "convert z/y.wpt z/y_.wpt"}));
    // In a folder, names of outputs without their input are passed over, the
    // command's note with the first of them; given alone, one is converted.
    EXPECT_EQ(planned({{"c/x_.wpt", true}, {"c/Y_.WPT", true}, {"c/z.wpt", true}, {"q_.wpt"}}),
              (lines{"convert q_.wpt q__.wpt",
                     "skipped c/Y_.WPT note: c: 2 file(s) named as outputs (..._.wpt) "
                     "passed over; name them to convert them",
                     "convert c/z.wpt c/z_.wpt"}));
}

TEST(PlanPage, ReadsTheEntriesAsThePageHandsThemOver) {
    // The `s` suffix makes a string of the literal's full length. Taken as a plain C string it
    // would end at the first NUL, and the second entry would be lost.
    const auto entries = read_page_entries("ftrip.wpt\0dmaps/a b.wpt\0"s);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].path, "trip.wpt");
    EXPECT_FALSE(entries[0].in_folder);
    EXPECT_EQ(entries[1].path, "maps/a b.wpt");
    EXPECT_TRUE(entries[1].in_folder);
    // The second file shows the two names apart: its output keeps the folder, "maps/a b_.wpt",
    // while its download is "a b_.wpt" alone.
    EXPECT_EQ(json_of(plan_page(entries)),
              R"([{"entry":0,"action":"convert","output":"trip_.wpt","download":"trip_.wpt","message":""},)"
              R"({"entry":1,"action":"convert","output":"maps/a b_.wpt","download":"a b_.wpt","message":""}])");
}

// A source whose every read fails.
class failing_source final : public byte_source {
public:
    std::size_t read(char* /*data*/, std::size_t /*size*/) override {
        // The error set here is what convert_for_page finds through input.error(); the 0 bytes
        // returned do not by themselves tell it of a failure.
        fail(EIO);
        return 0;
    }
};

// Converts `bytes` as a lone file called `name` and puts what was written into `output`, replacing
// what an earlier call left there. Without options there are no forms, no shift and no zone.
page_result convert(const std::string& name, const std::string& bytes, std::string& output,
                    const page_options& options = {}) {
    text_source input{bytes};
    text_sink sink;
    // The output name comes from the planner rather than from the test, so the two are tried
    // together. The name given must lead to a convert step: another kind of step has an empty
    // output.
    const std::vector<page_step> plan = plan_page({{name}});
    page_result result = convert_for_page(name, plan.at(0).output, input, sink, options);
    output = sink.text;
    return result;
}

TEST(ConvertForPage, SaysWhatTheCommandLineSays) {
    std::string output;
    page_result result = convert("trip.wpt", header + record + "\r\n" + no_stamp + "\r\n", output);
    EXPECT_EQ(output,
              header + "WP,1,X,46.5,39938.5559028,11.7,18,1,0,100.0,05-MAY-09 1:20:30PM,r\r\n" + no_stamp + "\r\n");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output_name, "trip_.wpt");
    EXPECT_EQ(result.converted_line, "converted trip.wpt -> trip_.wpt: 1 record(s)");
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{
                  "warning: trip.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 6)"});
    // The unchanged record takes a row as well as the converted one.
    EXPECT_EQ(result.preview.size(), 2U);
    // The result's CRC was added up as the blocks passed; this one is taken over the whole output
    // at once, and the two must agree.
    EXPECT_EQ(result.output_crc, zip_crc32(0, output)) << "the CRC-32 of the bytes written, for the zip";

    // The bytes FF FE are the byte order mark of little-endian UTF-16. The "H" after them also
    // ends the hex escape, being no hex digit, and the `s` suffix keeps the NUL in the text.
    result = convert("u.wpt", "\xff\xfeH\0"s + record, output);
    EXPECT_EQ(result.warnings, std::vector<std::string>{"warning: u.wpt: it is UTF-16 text, which tavrik does not "
                                                        "read: nothing was converted (save it as ANSI or UTF-8)"});
    EXPECT_TRUE(result.preview.empty()) << "nothing of a UTF-16 file is read";

    failing_source failing;
    text_sink sink;
    // Called without the helper, which builds its own source from a text and so cannot give one
    // that fails.
    result = convert_for_page("trip.wpt", "trip_.wpt", failing, sink, {});
    // The system's own words for EIO: "Input/output error" here, "I/O error" in the page's module.
    EXPECT_EQ(result.error, "error: cannot read trip.wpt: " + reason(EIO));
    // A file that failed must not also be announced as converted.
    EXPECT_EQ(result.converted_line, "");
}

TEST(ConvertForPage, TakesTheFormsAndTheShift) {
    std::string output;
    const page_options options = read_page_options("%d.%m.%Y %H:%M", "+2", "", "");
    // The date field starts empty here and is filled. 13:20 and two hours is 15:20, or 55200 of
    // the day's 86400 seconds: .6388889 after day 39938. The stamp in field 11 keeps its own time.
    const page_result result = convert("trip.wpt", header + "a,b,c,d,,f,g,h,i,j,05.05.2009 13:20,l\n", output, options);
    EXPECT_EQ(output, header + "a,b,c,d,39938.6388889,f,g,h,i,j,05.05.2009 13:20,l\n");
    ASSERT_EQ(result.preview.size(), 1U);
    // The moment read is without the shift and the moment written is with it, so a mix-up of the
    // two would show.
    EXPECT_EQ(result.preview[0].read_moment, "5 May 2009, 13:20:00");
    EXPECT_EQ(result.preview[0].written_moment, "5 May 2009, 15:20:00");
}

// With a zone, as the command converts with --zone: the moments in UTC,
// and marked so; a clock time the zone skips left as it stands.
TEST(ConvertForPage, TakesTheZone) {
    std::string output;
    // Berlin is two hours ahead of UTC in August, so 1:00 PM is read as 11:00. 1024 weeks are 7168
    // days, which lead from 4 August 1999 to 20 March 2019, day 43544, and 11 of 24 hours are
    // .4583333.
    const page_options options = read_page_options("", "+1024w", "Europe/Berlin", "");
    // On 29 March 2009 Berlin's clocks went from 2:00 straight to 3:00, so 2:30 did not occur that
    // night.
    const std::string skipped = "WP,2,Y,46.5,,11.7,18,1,0,100.0,29-MAR-09 2:30:00AM,r\n";
    const page_result result =
        convert("trip.wpt", header + "a,b,c,d,,f,g,h,i,j,04-AUG-99 1:00:00PM,l\n" + skipped, output, options);
    EXPECT_EQ(output, header + "a,b,c,d,43544.4583333,f,g,h,i,j,04-AUG-99 1:00:00PM,l\n" + skipped);
    ASSERT_EQ(result.preview.size(), 2U);
    EXPECT_EQ(result.preview[0].read_moment, "4 August 1999, 11:00:00 UTC");
    EXPECT_EQ(result.preview[0].written_moment, "20 March 2019, 11:00:00 UTC");
    EXPECT_EQ(result.preview[1].left_unchanged, "clock time the zone skips or shows twice: left unchanged");
    EXPECT_EQ(result.warnings, std::vector<std::string>{"warning: trip.wpt: 1 record(s) left unchanged: field 11 names "
                                                        "a clock time that Europe/Berlin skips or shows twice (first "
                                                        "at line 6)"});
}

// The preview's records are those the conversion met: no header line, no
// blank line, and as many as it shows.
TEST(ConvertForPage, PreviewsTheFirstRecordsAsTheyAreConverted) {
    const std::string file = header + record + "\r\n" + " \t\r\n" + no_stamp + "\n" +
                             "WP,3,Z,46.5,old,11.7,18,1,0,100.0,05-MAY-09 1:20 30PM,r\n" + record;
    std::string output;
    const auto rows = convert("trip.wpt", file, output).preview;
    ASSERT_EQ(rows.size(), 4U) << "the header and blank lines are no records";
    EXPECT_EQ(rows[0].line_number, 5U);
    EXPECT_EQ(rows[0].stamp, "\"05-MAY-09 1:20:30PM\"");
    EXPECT_TRUE(rows[0].converted);
    EXPECT_EQ(rows[0].read_moment, "5 May 2009, 13:20:30");
    // With neither shift nor zone, the moment written is the moment read.
    EXPECT_EQ(rows[0].written_moment, rows[0].read_moment);
    EXPECT_EQ(rows[0].date_field, "39938.5559028");
    EXPECT_EQ(rows[1].line_number, 7U);
    EXPECT_EQ(rows[1].stamp, "\"soon\"");
    EXPECT_FALSE(rows[1].converted);
    EXPECT_EQ(rows[1].left_unchanged, "no time stamp: left unchanged");
    // The record's own fifth field holds "old"; the row's date field is for a value the conversion
    // wrote, so it stays empty.
    EXPECT_EQ(rows[1].date_field, "");
    EXPECT_EQ(rows[2].left_unchanged, "doubtful time stamp: left unchanged");
    EXPECT_EQ(rows[3].line_number, 9U);

    std::string many = header;
    for (int line = 0; line < 30; ++line) many += record + "\n";
    // Thirty records fit the file but not the preview, which must stop at its limit.
    EXPECT_EQ(convert("trip.wpt", many, output).preview.size(), preview_rows);
    EXPECT_EQ(convert("trip.wpt", header + record + "\n\x1a", output).preview.size(), 1U) << "a DOS end-of-file mark";
    EXPECT_TRUE(convert("trip.wpt", "H1\rH2\rH3\rH4\r" + record + "\r", output).preview.empty()) << "one line";
    // A carried stamp's record is converted, and shown once.
    const auto carried = convert("trip.wpt", header + "WP,1,X,46.5,,11.7,18,1,0,100.0,31-APR-09 1:20:30PM,r\n", output);
    ASSERT_EQ(carried.preview.size(), 1U);
    EXPECT_TRUE(carried.preview[0].converted);
    EXPECT_EQ(carried.preview[0].read_moment, "1 May 2009, 13:20:30");
}

// Every kind of record counted the same by every way a file is converted:
// the one thread, the worker threads at block sizes that cut the file
// everywhere, and the page, under each crossing of a zone, a shift and the
// forms, in bytes, counts, first lines and warnings. A kind counted on one
// way and lost on another was 0.6.0's fault.
TEST(EveryWay, CountsEveryKindOfRecordAlike) {
    // The last field of each line says what the line is there for. What some lines come to depends
    // on the setting: the two Berlin lines need the zone, and the one shifted out needs the shift
    // of -3000 weeks.
    const std::string kinds_of_records =
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,converted\r\n"
        "a,b,c,d,,f,g,h,i,j,no stamp,none\r\n"
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20 30PM,doubtful\r\n"
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,l\ra,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,after a lone CR\r\n"
        "a,b,c,d,,f,g,h,i,j,29-FEB-09 1:20:30PM,carried\r\n"
        "a,b,c,d,,f,g,h,i,j,2009-02-29 13:20:30,carried\r\n"
        "a,b,c,d,,f,g,h,i,j,29-MAR-09 2:30:00AM,skipped in Berlin\r\n"
        "a,b,c,d,,f,g,h,i,j,2009-10-25 02:30:00,doubled in Berlin\r\n"
        "a,b,c,d,,f,g,h,i,j,1900-01-05 10:00:00,shifted out by -3000w\r\n"
        "a,b,c,d,,f,g,h,i,j,2009-10-25 02:30:00 +02:00,its own offset after a blank\r\n"
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM CEST,doubtful in a zone\r\n"
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 0:20:30PM,doubtful half-day word\r\n"
        "\r\n";
    std::string file = header;
    // Forty copies make the file several times longer than the largest block below, 4096 bytes, so
    // even that size cuts it more than once.
    for (int copy = 0; copy < 40; ++copy) file += kinds_of_records;
    // The one thread through small windows, and the worker threads at block
    // sizes that cut the file everywhere, where there are threads: the page's
    // module has none.
    std::vector<conversion_tuning> other_ways{{.window = 7, .way = conversion_way::serial},
                                              {.window = 100, .way = conversion_way::serial}};
#ifndef __EMSCRIPTEN__
    // Sizes from less than a line to many lines, so that cuts fall inside fields, stamps and line
    // ends as well as between records.
    for (const std::size_t block : {std::size_t{16}, std::size_t{100}, std::size_t{777}, std::size_t{4096}}) {
        // cppcheck-suppress useStlAlgorithm
        other_ways.push_back({.block = block, .way = conversion_way::threaded});
    }
#endif
    // Filled over all the settings together, since no single one need give every kind. A finding's
    // number is the index, so it must be below the number of kinds.
    std::array<bool, record_kinds.size()> seen{};
    // Two zones, three shifts and two sets of forms make 12 settings. Each is run by the page and
    // by the other ways: two serial ones, and four threaded ones where there are threads.
    for (const std::string_view zone : {"", "Europe/Berlin"}) {
        for (const std::string_view shift : {"", "+1024w", "-3000w"}) {
            for (const std::string_view forms : {"", "%d-%b-%y %I:%M:%S%p\n%Y-%m-%d %H:%M:%S"}) {
                const page_options options = read_page_options(forms, shift, zone, "");
                // Stops the test if a setting is itself wrong: options with an error would be half
                // read, and the comparison would tell nothing about that setting.
                ASSERT_EQ(options.error, "") << forms << " " << shift << " " << zone;
                std::string page_output;
                // The page's run is the measure for this setting; the other ways are compared with
                // it, not with fixed counts.
                const page_result page = convert("trip.wpt", file, page_output, options);
                for (const record_kind& kind : record_kinds)
                    seen[static_cast<std::size_t>(kind.finding)] = seen[static_cast<std::size_t>(kind.finding)] ||
                                                                   count_of(page.summary, kind.finding).records > 0;
                for (const conversion_tuning tuning : other_ways) {
                    // The callbacks are left empty here, while the page sets its own for the
                    // preview, so the equal output also shows that listening changes nothing.
                    const conversion_settings settings{
                        .reading = &options.reading, .on_finding = {}, .buffers = nullptr, .tuning = tuning};
                    // A fresh source and sink for every run, since the source is read to its end
                    // and the sink keeps what it was given.
                    text_source input{file};
                    text_sink output;
                    const conversion_summary summary = convert_bytes(input, output, settings);
                    // Names the setting and the sizes in a failure's message; inside this many
                    // loops the values alone would not tell which run differed.
                    const std::string where = std::string{zone} + " " + std::string{shift} + " " + std::string{forms} +
                                              " " + std::to_string(tuning.window) + " " + std::to_string(tuning.block);
                    EXPECT_EQ(output.text, page_output) << where;
                    EXPECT_EQ(summary, page.summary) << where;
                    EXPECT_EQ(conversion_warnings("trip.wpt", summary, zone), page.warnings) << where;
                }
            }
        }
    }
    // Checks the sample itself: a kind that no line brings about would otherwise count as 0 in
    // every way and pass unnoticed. A kind added to record_kinds needs a line above that gives it.
    for (const record_kind& kind : record_kinds)
        EXPECT_TRUE(seen[static_cast<std::size_t>(kind.finding)])
            << "no setting gives kind " << static_cast<int>(kind.finding);
}

// The pairs are days and seconds into the day. Day 0 is 30 December 1899, and the seconds count
// forward on negative days too: -1 with 86399 is the last second of 29 December. Day 60 is 28
// February 1900, since day 2 is 1 January and day 32 is 31 January; day 36585 is the leap day of
// 2000.
TEST(MomentInWords, CountsDaysFromTheEndOf1899) {
    const struct {
        day_serial_value moment;
        std::string words;
    } cases[] = {
        {{39938, 48030}, "5 May 2009, 13:20:30"},    {{0, 0}, "30 December 1899, 00:00:00"},
        {{-1, 86399}, "29 December 1899, 23:59:59"}, {{60, 43200}, "28 February 1900, 12:00:00"},
        {{36585, 1}, "29 February 2000, 00:00:01"},
    };
    for (const auto& [moment, words] : cases) EXPECT_EQ(moment_in_words(moment), words);
}

TEST(PageJson, EscapesWhatJsonMust) {
    // Built by hand, so the JSON is tried apart from any conversion. The fields not set must still
    // come out, as "", 0 or false.
    page_result result;
    // A quote and a backslash, each of which gets a backslash before it.
    result.output_name = "a\"b\\c_.wpt";
    result.error = "line\tend\n";
    // The two bytes are the UTF-8 form of é and must pass through unescaped; the second warning
    // shows the comma between items.
    result.warnings = {"\xc3\xa9", "x"};
    result.summary.converted_records = 3;
    // A default row, of which two fields are then set; the rest show what an empty row looks like
    // in JSON.
    result.preview.push_back({});
    result.preview[0].line_number = 5;
    result.preview[0].stamp = "\"s\"";
    EXPECT_EQ(
        json_of(result),
        R"({"output_name":"a\"b\\c_.wpt","error":"line\u0009end\u000a","warnings":["é","x"],)"
        R"("converted_line":"","converted_records":3,"crc":0,"preview":[{"line":5,"stamp":"\"s\"","converted":false,)"
        R"("left_unchanged":"",)"
        R"("read":"","written":"","date_field":""}]})");
}

}  // namespace
}  // namespace tavrik
