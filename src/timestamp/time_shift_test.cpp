#include "timestamp/time_shift.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

TEST(TimeShift, ReadsASignWeeksDaysHoursAndOptionalMinutesAndSeconds) {
    constexpr shift_seconds day = 86400;
    constexpr shift_seconds week = 7 * day;
    const struct {
        const char* text;
        shift_seconds seconds;
    } cases[] = {
        {"+2", 7200},
        {"-5:30", -19800},
        {"+0:00:15", 15},
        {"+02:00", 7200},
        {"-0", 0},
        {"+9999:59:59", 35999999},
        {"+0000", 0},
        {"-12:00:01", -43201},
        {"+1024w", 1024 * week},  // the GPS week number's rollover
        {"-3d", -3 * day},
        {"+1d2:30", day + 9000},
        {"+1w2d3", 9 * day + 10800},
        {"+0w", 0},
        {"+3000w", 3000 * week},  // the longest
        {"-3000w", -3000 * week},
        {"+2999w6d23:59:59", 3000 * week - 1},
        {"+21000d", 3000 * week},  // days of five digits
    };
    for (const auto& [text, seconds] : cases) {
        const auto read = read_time_shift(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, seconds) << text;
    }
    for (const char* refused :
         {"",    "+",     "5",           "2h",    "+2h",    "+1:75",  "+1:5",    "+1:05:60", "+1:05:",  "+10000",
          "++2", "+ 2",   "+2:00:00:00", "+2.5",  "-1:-30", "+٣",     "+3000w1", "+3001w",   "+2d1w",   "+w",
          "+d",  "1024w", "+1024W",      "+1d2d", "+1w1w",  "+3d:30", "+10000w", "+1 w",     "+100000d"}) {
        EXPECT_FALSE(read_time_shift(refused).has_value()) << refused;
    }
}

// The date field of a stamp, as tavrik writes it.
std::string date_field_of(const char* stamp, shift_seconds shift = 0) {
    const auto time = decode_time_stamp(stamp);
    if (!time) return "no stamp";
    const day_serial_value moment = shifted(day_serial(*time), shift);
    char field[longest_date_field];
    return {field, write_date_field(field, moment.day_number, moment.second_of_day)};
}

TEST(TimeShift, CarriesTheDayEitherWay) {
    const struct {
        const char* stamp;
        const char* shift;
        const char* same_moment;
    } cases[] = {
        {"05-MAY-09 11:30:00PM", "+1", "06-MAY-09 12:30:00AM"},          // past midnight
        {"31-JAN-09 11:00:00PM", "+2", "01-FEB-09 1:00:00AM"},           // a month's end
        {"28-FEB-08 11:00:00PM", "+2", "29-FEB-08 1:00:00AM"},           // a leap day
        {"31-DEC-09 11:00:00PM", "+1:00:01", "01-JAN-10 12:00:01AM"},    // a year's end
        {"01-JAN-10 12:30:00AM", "-1", "31-DEC-09 11:30:00PM"},          // back into the day before
        {"01-MAR-09 12:00:00AM", "-0:00:01", "28-FEB-09 11:59:59PM"},    // back across a month
        {"05-MAY-09 1:20:30PM", "-5:30", "05-MAY-09 7:50:30AM"},         // within the day
        {"05-MAY-09 1:20:30PM", "+48", "07-MAY-09 1:20:30PM"},           // whole days
        {"05-MAY-09 1:20:30PM", "-48:00:01", "03-MAY-09 1:20:29PM"},     // whole days and a second back
        {"01-JAN-09 12:00:00AM", "+9999:59:59", "21-FEB-10 3:59:59PM"},  // the largest offset
        {"21-FEB-10 3:59:59PM", "-9999:59:59", "01-JAN-09 12:00:00AM"},  // and back
        {"05-SEP-99 1:00:00PM", "+1024w", "21-APR-19 1:00:00PM"},        // a receiver that lost 1024 weeks
        {"05-MAY-09 1:20:30PM", "-1d2:00", "04-MAY-09 11:20:30AM"},      // days and hours
    };
    for (const auto& [stamp, shift, same_moment] : cases) {
        const auto seconds = read_time_shift(shift);
        ASSERT_TRUE(seconds.has_value()) << shift;
        EXPECT_EQ(date_field_of(stamp, *seconds), date_field_of(same_moment)) << stamp << " " << shift;
    }
}

// The date field holds days -9999 to 99999: 14 August 1872 to 13 October 2173.
TEST(TimeShift, KnowsWhatTheDateFieldHolds) {
    EXPECT_TRUE(fits_date_field({-9999, 0}));
    EXPECT_TRUE(fits_date_field({99999, 86399}));
    EXPECT_FALSE(fits_date_field({-10000, 86399}));
    EXPECT_FALSE(fits_date_field({100000, 0}));
    EXPECT_EQ(moment_of({-9999, 0}), (stamp_time{1872, 7, 14, 0, 0, 0}));
    EXPECT_EQ(moment_of({99999, 0}), (stamp_time{2173, 9, 13, 0, 0, 0}));
}

}  // namespace
}  // namespace tavrik
