/*
 * Checks reading an offset, showing it in full and applying it to a moment. The first two tests
 * compare plain values. The last runs the whole path, from stamp and offset text through the day
 * serial to the written date field, and compares that with the field of a second stamp naming the
 * expected moment.
 */
#include "timestamp/time_shift.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

TEST(TimeShift, ReadsASignHoursAndOptionalMinutesAndSeconds) {
    const struct {
        const char* text;
        std::int32_t seconds;
    } cases[] = {
        {"+2", 7200}, {"-5:30", -19800},         {"+0:00:15", 15}, {"+02:00", 7200},
        {"-0", 0},    {"+9999:59:59", 35999999}, {"+0000", 0},     {"-12:00:01", -43201},
    };
    for (const auto& [text, seconds] : cases) {
        const auto read = read_time_shift(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, seconds) << text;
    }
    // Among these, "+10000" has a fifth hour digit, "+1:05:" ends on a colon with no digits,
    // "+2:00:00:00" has a part left over, and the last holds a digit outside ASCII.
    for (const char* refused : {"", "+", "5", "2h", "+2h", "+1:75", "+1:5", "+1:05:60", "+1:05:", "+10000", "++2",
                                "+ 2", "+2:00:00:00", "+2.5", "-1:-30", "+٣"}) {
        EXPECT_FALSE(read_time_shift(refused).has_value()) << refused;
    }
}

TEST(TimeShift, ShowsTheOffsetInFull) {
    EXPECT_EQ(time_shift_text(7200), "+02:00:00");
    EXPECT_EQ(time_shift_text(-19800), "-05:30:00");
    EXPECT_EQ(time_shift_text(15), "+00:00:15");
    EXPECT_EQ(time_shift_text(0), "+00:00:00");
    EXPECT_EQ(time_shift_text(35999999), "+9999:59:59");
    // 360000 seconds are exactly 100 hours, the first size that needs a third hour digit.
    EXPECT_EQ(time_shift_text(-360000), "-100:00:00");
}

// The date field of a stamp, as tavrik writes it.
std::string date_field_of(const char* stamp, std::int32_t shift = 0) {
    const auto time = decode_time_stamp(stamp);
    if (!time) return "no stamp";
    const day_serial_value moment = shifted(day_serial(*time), shift);
    char field[longest_date_field];
    // The string is built from a pointer pair, since the writer returns the end of the field and
    // adds no terminating zero.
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
    };
    for (const auto& [stamp, shift, same_moment] : cases) {
        const auto seconds = read_time_shift(shift);
        ASSERT_TRUE(seconds.has_value()) << shift;
        // The expected side goes through the same writer with shift 0. One second is about
        // 0.0000116 of a day, so seven decimals still tell neighbouring seconds apart.
        EXPECT_EQ(date_field_of(stamp, *seconds), date_field_of(same_moment)) << stamp << " " << shift;
    }
}

}  // namespace
}  // namespace tavrik
