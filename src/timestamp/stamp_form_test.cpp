/*
 * Checks how texts are read by forms a user names, and which forms are turned down. Most tests run
 * one path: forms_of turns format texts into forms, decode_time_stamp reads a field with them, and
 * date_field_for writes the moment as a date field, so an expected value is a day number and a
 * fraction of a day. Where the date field can't show the outcome, a test looks at the reading
 * itself: its offset, or a verdict of doubtful. The last test stops at read_stamp_form and
 * compares its error texts.
 */
#include "timestamp/stamp_form.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "timestamp/time_stamp.hpp"

namespace tavrik {
namespace {

// Keeps the order of the texts, which decides the form that wins when several fit. A text that is
// no form fails the test through EXPECT_EQ but doesn't stop it, so its reading still goes into the
// list.
stamp_forms forms_of(const std::vector<std::string>& texts) {
    stamp_forms forms;
    for (const std::string& text : texts) {
        form_reading reading = read_stamp_form(text);
        EXPECT_EQ(reading.error, "") << text;
        forms.push_back(reading.form);
    }
    return forms;
}

// Nothing means only that no moment was read. Tests that must tell a doubtful stamp from a refused
// one ask verdict() instead.
std::optional<std::string> date_field_for(std::string_view text, const stamp_forms& forms) {
    const auto time = decode_time_stamp(text, forms);
    if (!time) return std::nullopt;
    const day_serial_value serial = day_serial(*time);
    std::array<char, longest_date_field> field{};
    // write_date_field returns the end of what it wrote, so the string is built from two pointers,
    // not from a pointer and a length.
    return std::string{field.data(), write_date_field(field.data(), serial.day_number, serial.second_of_day)};
}

// The day number counts from 30 December 1899, which makes 5 May 2009 day 39938 and 5 June, 31
// days later, 39969. The fraction is the second of the day over 86400: 13:20:30 is 48030 seconds,
// or 0.5559028 in seven decimals.
constexpr const char* may_5_13_20_30 = "39938.5559028";
constexpr const char* may_5_13_20 = "39938.5555556";
constexpr const char* may_5_midnight = "39938.0000000";
constexpr const char* june_5_13_20 = "39969.5555556";

TEST(StampForm, ReadsEachDirective) {
    // Days, hours and minutes out of range are carried, but a month is not: 31/04/2009 25:00
    // becomes 1 May plus 25 hours, so 2 May 01:00, day 39935, while month 13 is refused. With %y,
    // 05/05/2009 fails because two digits are taken as the year and 09 is left over.
    const struct {
        const char* form;
        const char* text;
        std::optional<std::string> field;  // nothing: no time stamp of that form
    } cases[] = {
        {"%d/%m/%Y %H:%M", "05/05/2009 13:20", may_5_13_20},
        {"%d/%m/%Y %H:%M", "5/5/2009 13:20", may_5_13_20},
        {"%d/%m/%Y %H:%M", "05/06/2009 13:20", june_5_13_20},
        {"%m/%d/%Y %H:%M", "06/05/2009 13:20", june_5_13_20},
        {"%Y.%m.%d %I:%M:%S %p", "2009.05.05 1:20:30 pm", may_5_13_20_30},
        {"%Y.%m.%d %I:%M:%S %p", "2009.05.05 1:20:30 P.M.", may_5_13_20_30},
        {"%Y.%m.%d %I:%M:%S %p", "2009.05.05 12:20:30 am", "39938.0142361"},
        {"%d %b %y", "05 may 09", may_5_midnight},
        {"%d %b %y", "05  MAY\t09", may_5_midnight},
        {"%y%m%d", "090505", may_5_midnight},
        {"%Y%m%d%H%M%S", "20090505132030", may_5_13_20_30},
        {"%Y-%m-%dT%T%z", "2009-05-05T13:20:30+02:00", may_5_13_20_30},
        {"%Y-%m-%dT%T%z", "2009-05-05T13:20:30.5Z", may_5_13_20_30},
        {"%d.%m.%Y", "  05.05.2009", may_5_midnight},
        {"%d%%%m%%%Y", "05%05%2009", may_5_midnight},
        {"%d/%m/%Y", "05/05/2009 then a remark", may_5_midnight},
        {"%d/%m/%Y", "05/05/2009\r", may_5_midnight},
        // Out of range, carried as in the built-in forms.
        {"%d/%m/%Y %H:%M", "31/04/2009 25:00", "39935.0416667"},
        {"%d/%m/%Y %H:%M", "00/05/2009 00:60", "39933.0416667"},
        // Refused.
        {"%d/%m/%Y %H:%M", "05-05-2009 13:20", std::nullopt},
        {"%d/%m/%Y %H:%M", "05/13/2009 13:20", std::nullopt},
        {"%d/%m/%Y %H:%M", "05/05/2009 13:20x", std::nullopt},
        {"%d/%m/%Y %H:%M", "05/05/2009 1320", std::nullopt},
        {"%d/%m/%Y %H:%M", "05/05/2009", std::nullopt},
        {"%d/%m/%Y %H:%M", "05/05/09 13:20", std::nullopt},
        {"%d/%m/%Y", "05/05/2100", std::nullopt},
        {"%d/%m/%y", "05/05/2009", std::nullopt},
        {"%d %b %y", "05 MAI 09", std::nullopt},
        {"%Y.%m.%d %I:%M %p", "2009.05.05 1:20", std::nullopt},
        {"%Y.%m.%d %I:%M %p", "2009.05.05 1:20 PMX", std::nullopt},
        {"%Y.%m.%d %I:%M%p", "2009.05.05 1:20 PM", std::nullopt},
        {"%Y-%m-%dT%T%z", "2009-05-05T13:20:30", std::nullopt},
        {"%d/%m/%Y", "", std::nullopt},
    };
    for (const auto& [form, text, field] : cases) {
        EXPECT_EQ(date_field_for(text, forms_of({form})), field) << form << " on " << text;
    }
}

// 05/06/2009 fits both of the first two forms and is read day first, as 5 June. 06/13/2009 has no
// month 13 for the first form, so the second reads it as 13 June, day 39977.
TEST(StampForm, TriesTheFormsInTheOrderGiven) {
    const stamp_forms forms = forms_of({"%d/%m/%Y", "%m/%d/%Y", "%Y-%m-%d %I:%M %p"});
    EXPECT_EQ(date_field_for("05/06/2009", forms), "39969.0000000");  // the first that fits
    EXPECT_EQ(date_field_for("06/13/2009", forms), "39977.0000000");
    EXPECT_EQ(date_field_for("2009-05-05 1:20 PM", forms), may_5_13_20);
    // The built-in forms would read this stamp; with a list of forms given, they are not fallen
    // back on.
    EXPECT_EQ(date_field_for("05-MAY-09 1:20:30PM", forms), std::nullopt);
}

// A form's %z, and the first word after its stamp, as for the built-in
// forms: an offset or a name of UTC is the stamp's own, a zone's
// abbreviation or two offsets that disagree put its zone in doubt.
TEST(StampForm, TakesTheOffsetAfterTheStampAsTheBuiltInFormsDo) {
    const struct {
        const char* form;
        const char* text;
        std::int32_t offset;
    } cases[] = {
        {"%d/%m/%Y %H:%M", "05/05/2009 13:20 UTC+2", 7200},
        {"%d/%m/%Y %H:%M", "05/05/2009 13:20 CEST", doubtful_offset},
        {"%d/%m/%Y %H:%M", "05/05/2009 13:20 summit", no_stated_offset},
        {"%d/%m/%Y %H:%M%z", "05/05/2009 13:20+0200 +02:00", 7200},
        {"%d/%m/%Y %H:%M%z", "05/05/2009 13:20+0200 UTC", doubtful_offset},
    };
    for (const auto& [form, text, offset] : cases) {
        const stamp_reading time = decode_time_stamp(text, forms_of({form}));
        // A zone in doubt still leaves a reading with its date and clock, marked only in the
        // offset. The check has to be an ASSERT because the next line dereferences the reading.
        ASSERT_TRUE(time.has_value()) << text;
        EXPECT_EQ(time->offset, offset) << text;
    }
}

// The whole field is read, as for the built-in forms: blanks before a stamp
// and what follows it count wherever they stand.
TEST(StampForm, ReadsTheWholeField) {
    const stamp_forms forms = forms_of({"%d/%m/%Y %H:%M"});
    EXPECT_EQ(date_field_for(std::string(40, ' ') + "05/05/2009 13:20", forms), may_5_13_20);
    // The x is the 31st character, right behind the minutes. A reader that looked at 30 characters
    // would take the stamp as complete.
    EXPECT_EQ(date_field_for(std::string(14, ' ') + "05/05/2009 13:20x", forms), std::nullopt);
}

// A form without a clock reads dates alone; a field that states a clock
// after its date is refused, not read as midnight.
TEST(StampForm, NeverDropsAClockTheFieldStates) {
    const stamp_forms forms = forms_of({"%d.%m.%Y"});
    // The text is a std::string here because one case is put together at run time, with 30 blanks
    // between date and clock.
    const struct {
        std::string text;
        std::optional<std::string> field;
    } cases[] = {
        {"05.05.2009", may_5_midnight},
        {"05.05.2009  ", may_5_midnight},
        {"05.05.2009 after lunch", may_5_midnight},
        {"05.05.2009\r", may_5_midnight},
        {"05.05.2009 13:20", std::nullopt},
        {"05.05.2009\t1:20 PM", std::nullopt},
        {"05.05.2009" + std::string(30, ' ') + "13:20", std::nullopt},
        {"05.05.2009 1", std::nullopt},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text, forms), field) << text;
    // With a clock in a later form, the field is read by that one.
    EXPECT_EQ(date_field_for("05.05.2009 13:20", forms_of({"%d.%m.%Y", "%d.%m.%Y %H:%M"})), may_5_13_20);
}

// The text after a stamp of a form is held to it as after a built-in one.
TEST(StampForm, DoubtsAStampThatTheTextAfterItContradicts) {
    const stamp_forms date_only = forms_of({"%d/%m/%Y"});
    // A word, bracket or sign comes before the time of day in these texts, or a half-day word
    // stands alone, so the date is read and then doubted. A digit straight after the blanks is
    // refused outright.
    for (const char* text :
         {"05/06/2009 at 13:20", "05/06/2009 (13:20)", "05/06/2009  T13:20", "05/06/2009 -13:20", "05/06/2009 noon",
          "05/06/2009 at 1 PM", "05/06/2009 (13h20)", "05/06/2009 um 13.20 Uhr"}) {
        EXPECT_EQ(decode_time_stamp(text, date_only).verdict(), stamp_verdict::doubtful) << text;
    }
    EXPECT_EQ(date_field_for("05/06/2009 summit", date_only), "39969.0000000");
    const stamp_forms clock = forms_of({"%d/%m/%Y %H:%M"});
    EXPECT_EQ(decode_time_stamp("05/06/2009 1:20 30", clock).verdict(), stamp_verdict::doubtful);
    // Hour 1 could be morning or afternoon, so a PM further on leaves the stamp in doubt. Hour 13
    // on the next line already settles it, and the same PM does no harm.
    EXPECT_EQ(decode_time_stamp("05/06/2009 1:20 (PM)", clock).verdict(), stamp_verdict::doubtful);
    EXPECT_EQ(date_field_for("05/06/2009 13:20 (PM)", clock), june_5_13_20);
    const stamp_forms twelve_hour = forms_of({"%d/%m/%Y %I:%M:%S%p"});
    EXPECT_EQ(decode_time_stamp("05/05/2009 1:20:30PM AM", twelve_hour).verdict(), stamp_verdict::doubtful);
    EXPECT_EQ(date_field_for("05/05/2009 1:20:30PM I am here", twelve_hour), may_5_13_20_30);
    // A form that reads a moment wins over one that doubts; else the doubt stands.
    const stamp_forms both = forms_of({"%d/%m/%Y", "%d/%m/%Y at %H:%M"});
    // The date-only form comes first and doubts this text, yet the later form reads 13:20 from it
    // and wins. In the next text the hour has no minutes, so the second form doesn't fit and the
    // doubt remains.
    EXPECT_EQ(date_field_for("05/06/2009 at 13:20", both), june_5_13_20);
    EXPECT_EQ(decode_time_stamp("05/06/2009 at 1 PM", both).verdict(), stamp_verdict::doubtful);
}

TEST(StampForm, RefusesFormsThatCannotBeRead) {
    const struct {
        const char* form;
        const char* error;
    } cases[] = {
        {"%Q", "unknown %Q"},
        {"%d/%m/%Y %", "it ends in a lone %"},
        {"%d/%m/%d", "it names the day twice"},
        {"%d/%m/%b/%Y", "it names the month twice"},
        {"%d/%m/%Y %T %H", "it names the hour twice"},
        {"%d/%m/%Y %H %I %p", "it names the hour twice"},
        {"%m/%Y", "it names no day (%d)"},
        {"%d/%Y", "it names no month (%m or %b)"},
        {"%d/%m", "it names no year (%y or %Y)"},
        {"", "it names no day (%d)"},
        {"%d/%m/%Y %I:%M", "%I needs %p"},
        {"%d/%m/%Y %H:%M %p", "%p needs %I"},
        {"%d/%m/%Y %M", "%M needs an hour (%H or %I)"},
        {"%d/%m/%Y %H:%S", "%S needs %M"},
    };
    for (const auto& [form, error] : cases) EXPECT_EQ(read_stamp_form(form).error, error) << form;
}

}  // namespace
}  // namespace tavrik
