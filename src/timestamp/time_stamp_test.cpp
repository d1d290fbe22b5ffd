#include "timestamp/time_stamp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <locale>
#include <optional>
#include <string>
#include <tuple>

namespace tavrik {
namespace {

std::optional<std::string> date_field_for(std::string_view text) {
    const auto time = decode_time_stamp(text);
    if (!time) return std::nullopt;
    const day_serial_value serial = day_serial(*time);
    return format_date_field(serial.day_number, serial.fraction);
}

struct stamp_case {
    const char* text;
    const char* field;
};

TEST(TimeStamp, GivesTheDayAndClockTimeItStates) {
    const stamp_case cases[] = {
        {"05-MAY-09 1:20:30PM", "39938.5559028"},
        {"05-MAY-09 1:20:30AM", "39938.0559028"},
        {"05-MAY-09 9:05:07AM", "39938.3785532"},
        {"05-MAY-09 9:05:07PM", "39938.8785532"},
        {"05-MAY-09 10:00:00AM", "39938.4166667"},
        {"05-MAY-09 11:20:30PM", "39938.9725694"},
        {"05-MAY-09 12:05:07AM", "39938.0035532"},
        {"05-MAY-09 12:30:00PM", "39938.5208333"},
        {"05-MAY-09 0:00:01AM", "39938.0000116"},
        {"05-MAY-09 0:00:00AM", "39938.0000000"},
        {"01-JAN-00 0:00:00AM", "36526.0000000"},
        {"31-DEC-99 0:00:00AM", "73050.0000000"},  // 2099, never 1999
        // A complete one-digit stamp may end right after the seconds.
        {"05-MAY-09 1:20:30", "39938.0559028"},
        {"05-MAY-09 1:20:30P", "39938.0559028"},
        {"05-MAY-09 11:20:30", "39938.4725694"},
        // Groups read as atoi reads them: leading blanks and a sign, up to the first non-digit.
        {" 5-MAY-09 1:20:30PM", "39938.5559028"},
        {"5 -MAY-09 1:20:30PM", "39938.5559028"},
        {"+5-MAY-09 1:2x:30PM", "39938.5434028"},
        // The month is searched anywhere in the text, the last in calendar order winning.
        {"05-MAR-09 1:20:30PM DEC", "40152.5559028"},
        {"05-MAY-09 1:20:30PM, JAN", "39938.5559028"},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << text;
}

TEST(TimeStamp, CarriesFieldsOutOfRangeIntoTheNextUnit) {
    const stamp_case cases[] = {
        {"05-MAY-09 1:20:60PM", "39938.5562500"},   // 60 seconds: the next minute
        {"05-MAY-09 1:60:00PM", "39938.5833333"},   // 60 minutes: the next hour
        {"00-MAY-09 1:20:30PM", "39933.5559028"},   // day 0: 30 April
        {"00-MAR-08 1:00:00AM", "39507.0416667"},   // day 0 of March in a leap year: 29 February
        {"05-MAY-09 24:00:00AM", "39939.0000000"},  // hour 24: the next day
        {"31-DEC-09 11:59:60PM", "40179.0000000"},  // into the next year
        {"05-MAY-09 99:00:00PM", "39942.1250000"},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(date_field_for(text), field) << text;
}

TEST(TimeStamp, ReadsTheHalfDaySuffixRightAfterTheSeconds) {
    const struct {
        const char* text;
        int hour;
    } cases[] = {
        {"05-MAY-09 1:20:30AM", 1},   {"05-MAY-09 1:20:30PM", 13},  {"05-MAY-09 9:20:30PM", 21},
        {"05-MAY-09 0:20:30PM", 12},  {"05-MAY-09 1:20:30pm", 1},   {"05-MAY-09 1:20:30 PM", 1},
        {"05-MAY-09 10:20:30PM", 22}, {"05-MAY-09 11:20:30AM", 11}, {"05-MAY-09 12:20:30AM", 0},
        {"05-MAY-09 12:20:30PM", 12}, {"05-MAY-09 13:20:30PM", 13}, {"05-MAY-09 12:20:30", 12},
    };
    for (const auto& [text, hour] : cases) {
        const auto time = decode_time_stamp(text);
        ASSERT_TRUE(time) << text;
        EXPECT_EQ(time->tm_hour, hour) << text;
    }
}

TEST(TimeStamp, TextsThatHoldNoTimeStamp) {
    const char* const cases[] = {
        "",
        "05-may-09 1:20:30PM",  // months are upper case
        "05-XYZ-09 1:20:30PM",  // no month at all
        "05-MAY-09 1:20:3",     // one-digit form, 16 characters
        "05-MAY-09 11:20:3",    // two-digit form, 17 characters
        "05-MAY-09",            // date only
        "xx-MAY-09 1:20:30PM",  // no digit in the day
        "05-MAY-   1:20:30PM",  // nor in the year
        "05-MAY-09 x:20:30PM",  // nor in the hour
        "05-MAY-09 1:--:30PM",  // nor in the minutes
        "05-MAY-09 1:20:  PM",  // nor in the seconds
        "05-MAY-09 +:20:30PM",  // a sign alone is no number
    };
    for (const char* text : cases) EXPECT_FALSE(decode_time_stamp(text)) << '"' << text << '"';
}

// A stamp of the usual shape is read from fixed places; with a blank after it,
// the same stamp takes the general way. Both must give the same time.
TEST(TimeStamp, ReadsTheUsualShapesAsAnyOtherText) {
    const char* const cases[] = {
        "05-MAY-09 1:20:30PM",  "05-MAY-09 1:20:30AM", "05-MAY-09 11:20:30PM", "05-MAY-09 12:05:07AM",
        "05-MAY-09 12:05:07PM", "31-DEC-99 9:59:59PM", "00-MAR-08 1:99:99AM",  "29-FEB-08 10:00:00XM",
        "05-XYZ-09 1:20:30PM",  "05-MAYDAY 1:20:30PM", "05-MAY-09 1:20:30JUN", "05-MAY-09 1-20-30PM",
    };
    for (const std::string text : cases) {
        const auto shaped = decode_time_stamp(text);
        const auto general = decode_time_stamp(text + " ");
        ASSERT_EQ(shaped.has_value(), general.has_value()) << text;
        if (!shaped) continue;
        EXPECT_EQ(
            std::tie(shaped->tm_year, shaped->tm_mon, shaped->tm_mday, shaped->tm_hour, shaped->tm_min, shaped->tm_sec),
            std::tie(general->tm_year, general->tm_mon, general->tm_mday, general->tm_hour, general->tm_min,
                     general->tm_sec))
            << text;
    }
}

TEST(DateField, IsThirteenCharactersRoundedToSevenDecimals) {
    EXPECT_EQ(format_date_field(39938, 48030.0 / 86400), "39938.5559028");
    EXPECT_EQ(format_date_field(39938, 1.0 / 86400), "39938.0000116");  // rounded up
    EXPECT_EQ(format_date_field(39938, 86399.0 / 86400), "39938.9999884");
    EXPECT_EQ(format_date_field(5, 0.5), "    5.5000000");
    EXPECT_EQ(format_date_field(-2, 0.25), "   -2.2500000");
    EXPECT_EQ(format_date_field(123456, 0.0), "123456.0000000");
}

// The conversion writes the field from whole seconds by integer arithmetic:
// every second of the day must give the text of its fraction.
TEST(DateField, FromSecondsIsTheTextOfTheFraction) {
    for (const std::int32_t day_number : {39938, 5, -2, 123456}) {
        for (std::int32_t second = 0; second < 86400; ++second) {
            std::array<char, longest_date_field> field{};
            const std::string_view written{field.data(), write_date_field(field.data(), day_number, second)};
            const std::string expected = format_date_field(day_number, second / 86400.0);
            if (written != expected) FAIL() << day_number << " day, second " << second << ": " << written;
        }
    }
}

TEST(DateField, UsesAPointWhateverTheLocale) {
    struct comma_point : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma_point));
    const std::string field = format_date_field(39938, 0.5);
    std::locale::global(previous);
    EXPECT_EQ(field, "39938.5000000");
}

}  // namespace
}  // namespace tavrik
