/*
 * Builds the program's messages as strings and prints none of them, so the caller picks the stream
 * and, for nearly all of them, adds the line end; the help and the zone list bring their own. Most
 * functions join fixed words with the names and counts they are given, starting with "error:",
 * "warning:" or "note:" where the line is one. What a conversion found goes another way:
 * conversion_warnings() walks record_kinds, takes each count from the summary, and finds the words
 * in finding_table by the finding's value. The same table serves the verbose lines and the page's
 * preview, so its order has to match record_kinds, which a static_assert checks. Field contents
 * pass through quoted_field(), which shortens and escapes them. Nothing here changes after
 * start-up, so calls may come in any order.
 */
#include "rules/messages.hpp"

#include <array>
#include <system_error>

#include "bits/ascii.hpp"
#include "engine/bytes.hpp"
#include "rules/completions.hpp"
#include "rules/options.hpp"
#include "timestamp/time_shift.hpp"
#include "timestamp/zones.hpp"

namespace tavrik {
namespace {

// A std::string and a std::string_view do not join with + before C++26, so each view is copied
// into a string first. quoted_field() and quoted_text() have a parameter of the same name, which
// hides this function inside them.
std::string text(std::string_view part) { return std::string{part}; }

}  // namespace

std::string title_line() { return "Pellundra"; }
std::string credit_line() { return "tavrik: waypoint date fields from their time stamps, by the tavrik developers"; }

// Put together from fixed text, options_help() and parts that depend on the platform, in the order
// they are read. The literals break their lines by hand to stay within 80 columns, so a changed
// sentence has to be wrapped again.
std::string help_text() {
    std::string help =
        "tavrik fills in the date field (field 5) of every waypoint in a waypoint file\n"
        "with the day serial of the time stamp in its field 11, and leaves every other\n"
        "byte as it was.\n"
        "\n"
        "usage: tavrik [-q] [-v] [-r] [--check] [-o DIR] [--zone ZONE] [--shift OFFSET]\n"
        "              [--format FORMAT]... [--] file.wpt|folder...\n"
        "       tavrik [--help | --version | --list-zones | --completion SHELL]\n"
        "\n";
    // The fixed text before this ends in a blank line, and the text after it starts with a line
    // end, which makes a blank line only if the options' part ends its own last line.
    help += options_help();
    help +=
        "\n"
        "Each file gets a new file beside it, named after it with its last four\n"
        "characters replaced by \"_.wpt\": trip.wpt gives trip_.wpt. The input is never\n"
        "changed, and an earlier output is replaced only once the new one is complete\n"
        "and on the disk; a failed, interrupted or killed run leaves nothing of its\n"
        "own behind, and a read-only output is kept. Files are converted in the order\n"
        "given; a file named twice (by paths that give one output) is converted once,\n"
        "one that is the output of another file named is left alone, and of two files\n"
        "with the same output only the first is converted. No output ever takes the\n"
        "place of a file the run read or wrote, or of the console's files, which are\n"
        "never read.\n"
        "\n"
        "A folder stands for the waypoint files in it (names ending in .wpt in any\n"
        "letter case), converted in name order; -r enters its subfolders too. Inside\n"
        "a folder, hidden entries, links to folders and names of outputs (ending in\n"
        "_.wpt, the outputs of an earlier run) are passed over, and counted in a note\n"
        "where their input is not beside them; no folder outside the tree is entered.\n"
        "A run that names a folder ends with a line that counts the files converted.\n";
    // A plain run-time condition, so both platforms compile this text and a mistake in it shows up
    // on either.
    if (on_windows) {
        help +=
            "A name with * or ? stands for the files and folders it matches (tavrik\n"
            "*.wpt); files and folders dropped onto tavrik.exe or sent to it are\n"
            "converted too.\n";
    }
    // The "(above)" for --check points back at the options' part, so this paragraph has to stay
    // after options_help().
    help +=
        "\n"
        "Exit status: 0 when every file was converted (warnings included), 1 when\n"
        "any was not or the command line was wrong; --check has its own (above).\n"
        "\n";
    // The Windows packages carry the manual page rendered, beside tavrik.exe.
    help += on_windows ? "The full manual: tavrik-manual.html, beside tavrik.exe.\n" : "The full manual: man tavrik.\n";
    return help;
}

// TAVRIK_VERSION is joined to the literal before it by the compiler, so the macro has to be a
// string literal, quotes included; a bare 1.2 would not compile.
std::string version_line() { return "tavrik " TAVRIK_VERSION; }
std::string zone_data_line() {
    return "tz database " + std::string{zone_release()} + ", Windows zone names of CLDR " +
           std::string{windows_zone_release()};
}
std::string press_enter_line() { return "press Enter to close"; }

std::string usage_line() { return "usage: tavrik.exe file.wpt"; }
std::string help_hint_line() { return "Try 'tavrik --help' for more information."; }
std::string no_file_error() { return "error: no file"; }
std::string unknown_option_error(std::string_view option) { return "error: unknown option " + text(option); }
std::string missing_form_error(std::string_view option) {
    return "error: " + text(option) + " needs a time-stamp form, such as \"%d/%m/%Y %H:%M\"";
}
std::string missing_shift_error(std::string_view option) {
    return "error: " + text(option) + " needs an offset, such as +2, -5:30 or +1024w";
}
std::string missing_shell_error(std::string_view option) {
    return "error: " + text(option) + " needs a shell: " + shell_list();
}
// The option comes first among the parameters but last in the message: ("--completion", "abc")
// gives: unknown shell "abc" for --completion. Both are views, so swapped arguments would compile.
std::string unknown_shell_error(std::string_view option, std::string_view name) {
    return "error: unknown shell \"" + text(name) + "\" for " + text(option) + ": " + shell_list();
}
std::string missing_folder_error(std::string_view option) {
    return "error: " + text(option) + " needs a folder, such as converted";
}
// The parameter reason hides the function reason(int) here: the cause arrives as finished words,
// not as an error number.
std::string bad_form_error(std::string_view form, std::string_view reason) {
    return "error: bad time-stamp form \"" + text(form) + "\": " + text(reason);
}
std::string standard_input_twice_error() { return "error: - (standard input) is named more than once"; }
// The units and the limit of 3000 weeks are written out as words, tied to no constant, so a change
// to what --shift accepts has to be made here too.
std::string bad_shift_error(std::string_view offset) {
    return "error: bad shift \"" + text(offset) +
           "\": give a sign, then weeks (w), days (d) or hours with optional :minutes[:seconds], at most 3000 weeks, "
           "such as +2, -5:30 or +1024w";
}

std::string missing_zone_error(std::string_view option) {
    return "error: " + text(option) + " needs a zone, such as Europe/Berlin or local";
}
namespace {
// Where the zones' names are all to be found: a console's command, or the
// page's list.
std::string all_zones(zone_asker asker) {
    // Both texts are whole parentheses without a space before them; the callers add it.
    return asker == zone_asker::page ? "(the Zone field's list holds them all)"
                                     : "(tavrik --list-zones lists them all)";
}
// The way on from a zone this computer's cannot be told: --zone, with examples.
std::string name_it_with_zone(std::string_view such_as = "--zone Europe/Berlin") {
    // Starts with a colon, so it goes straight after a clause that has no full stop. The command
    // line's hint is fixed because the advice itself names --zone, an option the page does not
    // have; a message for the page has to return before it gets here.
    return ": name it with --zone, such as " + text(such_as) + " " + all_zones(zone_asker::command_line);
}
}  // namespace
// The names in closest are listed in the order given, so the caller puts the best first. With two
// names the message reads: ; the closest: Europe/Paris, Europe/Malta. With none that part is left
// out and only the pointer to the full list follows.
std::string unknown_zone_error(std::string_view zone, const std::vector<std::string_view>& closest, zone_asker asker) {
    std::string error = "error: unknown zone \"" + text(zone) + "\"";
    for (std::size_t at = 0; at < closest.size(); ++at)
        error += (at == 0 ? "; the closest: " : ", ") + text(closest[at]);
    return error + " " + all_zones(asker);
}
// An empty found drops the from part, so no empty quotes are shown.
std::string local_zone_unknown_error(std::string_view found, zone_asker asker) {
    std::string error = "error: cannot tell this computer's zone";
    if (!found.empty()) error += " from \"" + text(found) + "\"";
    // The page leaves here, because name_it_with_zone() would send its user to a command-line
    // option.
    if (asker == zone_asker::page) return error + ": choose its name from the Zone field's list, such as Europe/Berlin";
    return error + name_it_with_zone();
}
// The cause is set in mid-sentence, so it has to be a clause without a full stop. Here the
// examples offer UTC first, as that is the zone the programs already keep; such_as replaces the
// whole example, so it repeats --zone itself.
std::string local_zone_missing_error(std::string_view cause) {
    return "error: cannot tell this computer's zone: " + text(cause) + ", so its programs keep UTC for want of one" +
           name_it_with_zone("--zone UTC or --zone Europe/Berlin");
}
// With read true the file was understood as a zone but matches none in the table; with false it
// could not be taken for a zone file at all.
std::string local_zone_file_error(std::string_view file, bool read) {
    return "error: cannot tell this computer's zone: " + text(file) +
           (read ? " holds a zone whose rules are none of the tz database's" : " is no zone file") +
           name_it_with_zone();
}
std::string local_zone_leap_seconds_error(std::string_view zone) {
    return "error: cannot tell this computer's zone from \"" + text(zone) +
           "\": its clock counts leap seconds, which day serials do not" + name_it_with_zone();
}
std::string local_zone_line(std::string_view zone, std::string_view source) {
    return "zone: local is " + text(zone) + ", from " + text(source);
}
// Zones under Etc have their sign the other way round from the usual one, so Etc/GMT-1 is an hour
// ahead of UTC; the message says UTC+1 beside it for that reason. The page gets the bare name, to
// be chosen in its field, and the command line gets --zone before it.
std::string daylight_saving_off_error(std::string_view zone, zone_asker asker) {
    return "error: zone \"" + text(zone) +
           "\" is a Windows zone with its daylight saving turned off, which no tz zone follows: name the zone"
           " your clock keeps all year, such as " +
           (asker == zone_asker::page ? "" : "--zone ") + "Etc/GMT-1 for UTC+1 " + all_zones(asker);
}
// Every entry ends its own line, the last included, so the text can be written out as it is. The
// word local is added at the end because it is a value --zone takes rather than a name from
// zone_names().
std::string zone_list_text() {
    std::string list;
    for (const std::string_view name : zone_names()) list.append(name).append("\n");
    return list + "local\n";
}

std::string given_twice_error(std::string_view option) { return "error: " + text(option) + " given twice"; }
std::string option_conflict_error(std::string_view option, std::string_view other) {
    return "error: " + text(option) + " cannot be used with " + text(other);
}

// The number is read in the generic category, which means errno values on every platform; the
// system category would read it as a Windows error code there. Callers therefore have to pass an
// errno, and known_error() sees it before the text is looked up.
std::string reason(int error_number) { return std::generic_category().message(known_error(error_number)); }

std::string cannot_read_error(std::string_view file, int error_number) {
    return "error: cannot read " + text(file) + ": " + reason(error_number);
}
std::string cannot_write_error(std::string_view output, int error_number) {
    return "error: cannot write " + text(output) + ": " + reason(error_number);
}
// An output's name replaces the last four characters of the input's, so a shorter name has too
// little to replace.
std::string short_name_error(std::string_view file) {
    return "error: cannot convert " + text(file) + ": its name is shorter than four characters";
}
std::string no_match_error(std::string_view pattern) { return "error: no file matches " + text(pattern); }
// The parameter file is the one refused and first the one that keeps the output. trip.wpt and
// trip.txt both give trip_.wpt, so the one named later ends up here as file.
std::string same_output_error(std::string_view file, std::string_view first, std::string_view output) {
    return "error: cannot convert " + text(file) + ": " + text(first) + " gives the same output " + text(output);
}
std::string changed_while_read_error(std::string_view file) {
    return "error: cannot convert " + text(file) + ": it changed while it was read";
}
std::string is_console_file_error(std::string_view file, std::string_view stream) {
    return "error: cannot convert " + text(file) + ": it is " + std::string{stream};
}
// Has the same words as is_console_file_error() after the first, so a change to one belongs in the
// other.
std::string is_console_file_warning(std::string_view file, std::string_view stream) {
    return "warning: cannot convert " + text(file) + ": it is " + std::string{stream};
}
std::string output_is_standard_error_error(std::string_view file, std::string_view output) {
    return "error: cannot convert " + text(file) + ": its output " + text(output) + " is " +
           std::string{standard_error_name};
}
std::string output_folder_not_entered_warning(std::string_view folder, std::uint64_t files) {
    return "warning: " + text(folder) + ": not entered: it is the output folder (-o); its " + std::to_string(files) +
           " waypoint file(s) are not converted";
}
std::string output_names_passed_over_note(std::string_view folder, std::uint64_t files) {
    return "note: " + text(folder) + ": " + std::to_string(files) +
           " file(s) named as outputs (..._.wpt) passed over; name them to convert them";
}
std::string same_stream_error() {
    return "error: cannot convert " + std::string{standard_input_name} + ": " + std::string{standard_output_name} +
           " is the same file";
}
std::string passed_over_warning(std::string_view file, int error_number) {
    return "warning: " + text(file) + ": cannot be read: " + reason(error_number) + " (passed over)";
}
// Extends cannot_write_error(), so both begin alike and the advice comes after the system's
// reason.
std::string read_only_output_error(std::string_view output, int error_number) {
    return cannot_write_error(output, error_number) + " (make it writable or remove it)";
}
std::string output_is_itself_error(std::string_view file, std::string_view output) {
    return "error: cannot convert " + text(file) + ": its output " + text(output) + " is the file itself";
}
std::string output_is_input_error(std::string_view file, std::string_view output) {
    return "error: cannot convert " + text(file) + ": its output " + text(output) + " is an input of this run";
}
std::string output_is_standard_output_error(std::string_view file, std::string_view output) {
    return "error: cannot convert " + text(file) + ": its output " + text(output) + " is " +
           std::string{standard_output_name};
}
std::string not_regular_file_warning(std::string_view file) {
    return "warning: " + text(file) + ": cannot be read: not a regular file (passed over)";
}
std::string output_of_another_note(std::string_view file, std::string_view source) {
    return "skipped " + text(file) + ": it is the output of " + text(source);
}

std::string no_waypoint_file_warning(std::string_view folder) {
    return "warning: " + text(folder) + ": it holds no waypoint file (*.wpt)";
}

std::string subfolders_not_entered_note(std::string_view folder, std::uint64_t subfolders) {
    return "note: " + text(folder) + ": " + std::to_string(subfolders) +
           " subfolder(s) not entered (-r converts their files too)";
}

// The first two counts are shown even when zero, and the last only when there is something to
// tell: 3, 2 and 1 give "converted 3 file(s) from 2 folder(s), 1 not converted".
std::string folders_summary_line(std::uint64_t converted, std::uint64_t folders, std::uint64_t not_converted) {
    std::string line =
        "converted " + std::to_string(converted) + " file(s) from " + std::to_string(folders) + " folder(s)";
    if (not_converted > 0) line += ", " + std::to_string(not_converted) + " not converted";
    return line;
}

// Four counts of one type follow each other, so the compiler cannot catch a wrong order. 5, 1, 2
// and 0 give "checked 5 file(s) from 1 folder(s), 2 would change"; the last count is told as files
// not read.
std::string checked_summary_line(std::uint64_t checked, std::uint64_t folders, std::uint64_t would_change,
                                 std::uint64_t not_checked) {
    std::string line = "checked " + std::to_string(checked) + " file(s) from " + std::to_string(folders) + " folder(s)";
    if (would_change > 0) line += ", " + std::to_string(would_change) + " would change";
    if (not_checked > 0) line += ", " + std::to_string(not_checked) + " not read";
    return line;
}

// Both fields are quoted, which makes blanks in them visible: an old field of two spaces shows as
// "  " rather than as nothing.
std::string changed_record_line(std::string_view file, std::uint64_t line_number, std::string_view old_field,
                                std::string_view new_field) {
    return text(file) + ":" + std::to_string(line_number) + ": date field " + quoted_field(old_field) +
           " but the time stamp gives " + quoted_field(new_field);
}

std::string would_change_line(std::string_view file, std::uint64_t records) {
    return text(file) + ": " + std::to_string(records) + " record(s) would change";
}

std::string shift_line(std::string_view offset) { return "dates shifted by " + text(offset); }

namespace {
// A count of records or lines, what it counts, and the line of the first.
std::string counted_warning(std::string_view file, std::uint64_t count, std::string_view what, std::uint64_t first) {
    std::string warning = "warning: " + text(file) + ": " + std::to_string(count);
    warning += what;
    return warning + " (first at line " + std::to_string(first) + ")";
}
}  // namespace

namespace {

// What each kind of record_kinds is told as: its warning's words after the
// count, its line under -v (FILE:LINE: and these words), whether that line
// quotes the stamp, and the page's words in its preview, empty where the
// preview shows the record as converted. "{zone}" is the run's zone.
struct finding_texts {
    // Read only by the compile-time check below; texts_of() finds an entry by its place, not by
    // this value.
    record_finding finding;
    // Has to begin with a space, since counted_warning() puts it right after the number.
    std::string_view warning;
    std::string_view line;
    bool quotes_stamp;
    // Does not pass through with_zone(), so a "{zone}" in it would be shown as it stands; the
    // zone_gap entry says "the zone" instead.
    std::string_view preview;
};

// The size comes from record_kinds, so a kind added there needs its entry here at the same place.
// Too many entries do not compile, and entries in another order fail the static_assert below.
constexpr std::array<finding_texts, record_kinds.size()> finding_table{{
    {record_finding::no_stamp, " record(s) left unchanged: field 11 holds no time stamp",
     "field 11 holds no time stamp", true, "no time stamp: left unchanged"},
    {record_finding::doubtful_stamp, " record(s) left unchanged: field 11 holds a doubtful time stamp",
     "field 11 holds a doubtful time stamp", true, "doubtful time stamp: left unchanged"},
    {record_finding::after_lone_cr, " line(s) hold a record after a lone CR, which is not converted",
     "holds a record after a lone CR, which is not converted", false, "record after a lone CR: not converted"},
    {record_finding::carried, " record(s) carried: field 11 names a day or time past its range, such as 29-FEB-09",
     "field 11 carried", true, ""},
    {record_finding::zone_gap,
     " record(s) left unchanged: field 11 names a clock time that {zone} skips or shows twice",
     "field 11 names a clock time that {zone} skips or shows twice", true,
     "clock time the zone skips or shows twice: left unchanged"},
    {record_finding::shifted_out,
     " record(s) left unchanged: the shift takes their moment outside what the date field holds, 14 August 1872 "
     "to 13 October 2173",
     "shifted outside the date field", true, "shifted outside the date field: left unchanged"},
}};

// Compares the two tables place by place while compiling. The index stays in range because both
// have the same size.
constexpr bool follows_record_kinds() {
    std::size_t at = 0;
    for (const finding_texts& texts : finding_table) {
        // cppcheck-suppress useStlAlgorithm
        if (texts.finding != record_kinds[at++].finding) return false;
    }
    return true;
}
static_assert(follows_record_kinds(), "finding_table follows record_kinds");

// Uses the enumerator's value as the index, without a range check. This gives the right words only
// while record_kinds, and with it finding_table, stands in the order of the enumerators. The
// reference stays valid for the whole run, as the table is a constant.
const finding_texts& texts_of(record_finding finding) { return finding_table[static_cast<std::size_t>(finding)]; }

// Fills in the first mark only and returns words without one unchanged, so it can be called for
// every kind. Europe/Berlin turns the zone_gap words into "a clock time that Europe/Berlin skips
// or shows twice". An empty zone just removes the mark, so a caller that may meet zone_gap has to
// pass the run's zone.
std::string with_zone(std::string_view words, std::string_view zone) {
    std::string filled{words};
    constexpr std::string_view mark = "{zone}";
    if (const std::size_t at = filled.find(mark); at != std::string::npos) filled.replace(at, mark.size(), zone);
    return filled;
}

}  // namespace

// Does not look whether the count is zero and would then report 0 records; conversion_warnings()
// asks first.
std::string records_warning(std::string_view file, const conversion_summary& summary, record_finding finding,
                            std::string_view zone) {
    const record_count& count = count_of(summary, finding);
    return counted_warning(file, count.records, with_zone(texts_of(finding).warning, zone), count.first_line);
}
std::string lone_carriage_returns_warning(std::string_view file) {
    return "warning: " + text(file) +
           ": its lines end in CR alone, which are not read as line ends: nothing was converted";
}
std::string no_record_warning(std::string_view file) {
    return "warning: " + text(file) + ": it holds no waypoint record: nothing was converted";
}
std::string utf16_warning(std::string_view file) {
    return "warning: " + text(file) +
           ": it is UTF-16 text, which tavrik does not read: nothing was converted (save it as ANSI or UTF-8)";
}
std::string header_waypoint_warning(std::string_view file, std::uint64_t line_number) {
    return "warning: " + text(file) + ": line " + std::to_string(line_number) +
           " is a header line but holds a waypoint with a time stamp; it was copied unchanged (is the header "
           "missing?)";
}

// Returns an empty vector where there is nothing to say. The line number of a header waypoint
// doubles as its flag: lines are counted from 1, so 0 means that none was found.
std::vector<std::string> conversion_warnings(std::string_view file, const conversion_summary& summary,
                                             std::string_view zone) {
    // Nothing of a UTF-16 file was read: its encoding is all there is to say.
    if (summary.utf16) return {utf16_warning(file)};
    std::vector<std::string> warnings;
    // At most one reason why nothing was converted is given. Where the line ends are lone CRs that
    // is the cause, so it is told in place of the missing records.
    if (summary.lone_carriage_returns) {
        warnings.push_back(lone_carriage_returns_warning(file));
    } else if (holds_no_record(summary)) {
        warnings.push_back(no_record_warning(file));
    }
    // The warnings come in the order of record_kinds, whatever the order in which the file held
    // the records, and kinds with no record are skipped.
    for (const record_kind& kind : record_kinds) {
        if (count_of(summary, kind.finding).records > 0)
            warnings.push_back(records_warning(file, summary, kind.finding, zone));
    }
    // A file of one line that ends in CR alone has nothing but that line to say.
    if (summary.first_header_waypoint_line > 0 && !summary.lone_carriage_returns)
        warnings.push_back(header_waypoint_warning(file, summary.first_header_waypoint_line));
    return warnings;
}

// Gives, for example: trip.wpt:12: field 11 holds no time stamp: "abc". For after_lone_cr the
// table says not to quote, and stamp_text is ignored.
std::string record_finding_line(std::string_view file, record_finding finding, std::uint64_t line_number,
                                std::string_view stamp_text, std::string_view zone) {
    const finding_texts& texts = texts_of(finding);
    std::string line = text(file) + ":" + std::to_string(line_number) + ": " + with_zone(texts.line, zone);
    return texts.quotes_stamp ? line + ": " + quoted_field(stamp_text) : line;
}

std::string preview_finding(record_finding finding) { return text(texts_of(finding).preview); }

std::string converted_line(std::string_view file, std::string_view output, std::uint64_t records) {
    return "converted " + text(file) + " -> " + text(output) + ": " + std::to_string(records) + " record(s)";
}

std::string converting_files_line(std::string_view files) {
    // Written as its UTF-8 bytes, so the result does not hang on the encoding the compiler assumes
    // for the source. A \x escape takes in every hex digit that follows, so a digit or a letter
    // from a to f must not be put directly after the last one.
    constexpr std::string_view ellipsis = "\xe2\x80\xa6";  // U+2026, as the page shows it
    return "Converting " + text(files) + " file(s)" + std::string{ellipsis};
}

std::string options_wrong_line() { return "Nothing converted: an option is wrong."; }

// Each path ends the sentence with its own full stop. 3, 1 and 2 give "Converted 3 file(s), 1 with
// warnings; 2 not converted.", and 3, 0 and 0 give "Converted 3 file(s)."
std::string page_summary_line(std::uint64_t converted, std::uint64_t warned, std::uint64_t not_converted) {
    std::string line = "Converted " + std::to_string(converted) + " file(s)";
    if (warned > 0) line += ", " + std::to_string(warned) + " with warnings";
    if (not_converted > 0) return line + "; " + std::to_string(not_converted) + " not converted.";
    return line + ".";
}

// As in bad_form_error(), reason is the caller's text and hides the function of that name.
std::string conversion_stopped_error(std::string_view file, std::string_view reason) {
    return "error: cannot convert " + text(file) + ": the conversion stopped: " + text(reason);
}

std::string no_file_there_line() { return "No file there."; }

std::string dropped_unreadable_error(std::string_view reason) {
    return "error: the browser could not read what was dropped: " + text(reason);
}

std::string zip_of_all_line(std::string_view files) {
    return "Download all " + text(files) + " converted files as one .zip";
}

std::string zip_name_twice_line(std::string_view name) { return "two files would share " + text(name) + " in the zip"; }

std::string zip_too_large_line() {
    return "The converted files are too large together for one .zip: download them one by one.";
}
std::string converting_file_label(std::string_view file) { return "Converting " + text(file); }
std::string local_zone_entry(std::string_view zone) { return "this computer's zone (" + text(zone) + ")"; }
std::string waiting_line() { return "waiting"; }
std::string preview_caption_line(std::string_view file) { return "The first records of " + text(file); }
std::string preview_column_line(preview_column column) {
    // Has no default, so compilers that warn about unhandled enumerators point here when a column
    // is added.
    switch (column) {
        case preview_column::line:
            return "Line";
        case preview_column::stamp:
            return "Field 11 as written";
        case preview_column::read:
            return "Read as";
        case preview_column::shifted:
            return "Shifted to";
        case preview_column::written:
            return "Date field written";
    }
    // Reached only by a value that is none of the enumerators; it gives an empty head.
    return {};
}
std::string unchanged_cell_line() { return "(unchanged)"; }
std::string zip_name_line() { return "converted.zip"; }
std::string utc_mark() { return "UTC"; }

// The field is cut before it is escaped, so the limit counts its own bytes and not the characters
// shown: 80 bytes that all need \xNN take 320 characters between the quotes. A field of exactly 80
// bytes is shown whole; one of 81 shows 80, then "... (81 bytes)", the full length.
std::string quoted_field(std::string_view text) {
    if (text.size() <= longest_quoted_field) return quoted_text(text);
    return quoted_text(text.substr(0, longest_quoted_field)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Works byte by byte and knows no encoding, so a character of several bytes in UTF-8 comes out as
// several escapes. Empty text gives just the two quotes.
std::string quoted_text(std::string_view text) {
    std::string shown = "\"";
    for (const char c : text) {
        // char may be signed, and a byte from 0x80 up would then be negative; as unsigned it
        // compares and shifts by its real value.
        const auto byte = static_cast<unsigned char>(c);
        // Has to come before the printable range, which holds both characters and would let them
        // through bare. A quote could then be taken for the end of the text, and a backslash for
        // the start of an escape.
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            // Takes the control characters, 0x7f and everything above it: a tab becomes \x09 and
            // the byte 0x85 becomes \x85.
            append_escaped(shown, byte);
        }
    }
    return shown + "\"";
}

// Writes two digits for every byte, so an escape has a fixed width and a digit after it in the
// text is not mistaken for part of it. For 0x85 the shift leaves 8, the first digit; the second
// call passes the whole byte and counts on hex_digit() to use its low four bits, 5.
void append_escaped(std::string& shown, unsigned char byte) {
    shown += "\\x";
    shown += hex_digit(byte >> 4U);
    shown += hex_digit(byte);
}

}  // namespace tavrik
