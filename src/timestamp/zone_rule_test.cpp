/*
 * Checks rule_offset_at from a rule's text to its offset in seconds east of UTC, at moments that
 * seconds_of builds from UTC dates. Expected signs are the reverse of the rules' own, which count
 * west.
 */
#include "timestamp/zone_rule.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrik {
namespace {

// Seconds since 1970 of a date and clock time, as UTC counts them.
std::int64_t seconds_of(int year, unsigned month, unsigned day, int hour, int minute, int second = 0) {
    const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return date.time_since_epoch().count() * std::int64_t{86400} + std::int64_t{hour} * 3600 +
           std::int64_t{minute} * 60 + second;
}

// The rules after a zone's last change, as RFC 8536's footer gives them.
TEST(Zones, ReadThePosixRules) {
    EXPECT_EQ(rule_offset_at("CET-1CEST,M3.5.0,M10.5.0/3", seconds_of(2050, 7, 1, 0, 0)), 7200);
    EXPECT_EQ(rule_offset_at("CET-1CEST,M3.5.0,M10.5.0/3", seconds_of(2050, 12, 1, 0, 0)), 3600);
    EXPECT_EQ(rule_offset_at("<-03>3", seconds_of(2050, 7, 1, 0, 0)), -10800);
    // The start (October) comes after the end (April), so January is daylight time by being before
    // the end.
    EXPECT_EQ(rule_offset_at("AEST-10AEDT,M10.1.0,M4.1.0/3", seconds_of(2050, 1, 1, 0, 0)), 11 * 3600);
    // The second Sunday is 13 March: 02:00 less the offset of -5 hours is 07:00 UTC, the first
    // moment of daylight time.
    EXPECT_EQ(rule_offset_at("EST5EDT,M3.2.0,M11.1.0", seconds_of(2050, 3, 13, 7, 0)), -4 * 3600);  // 2 a.m. EST
    EXPECT_EQ(rule_offset_at("EST5EDT,M3.2.0,M11.1.0", seconds_of(2050, 3, 13, 6, 59, 59)), -5 * 3600);
    EXPECT_EQ(rule_offset_at("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", seconds_of(2050, 1, 1, 0, 0)), 11 * 3600);
    // J60 is 1 March in any year; 300 counts from 0, and its hour 25 runs into the next day.
    EXPECT_EQ(rule_offset_at("XXX-2YYY,J60/2,300/25", seconds_of(2050, 3, 2, 0, 0)), 3 * 3600);
    EXPECT_EQ(rule_offset_at("<+0330>-3:30", 0), 12600);
    EXPECT_EQ(rule_offset_at("<-0130>+1:30:15", 0), -5415);
    EXPECT_EQ(rule_offset_at("ABC-24", 0), 24 * 3600);
    // Refused whole, with no partial reading: 168 hours, for one, is just past the 167 allowed.
    for (const char* wrong : {"", "C", "CET", "CET-1CEST", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0", "<+03",
                              "ABC-3:60", "ABC-25", "ABC-3:", "ABC-1234", "CET-1CEST,M3.5.0,M10.5.0/168"})
        EXPECT_FALSE(rule_offset_at(wrong, 0).has_value()) << wrong;
}

}  // namespace
}  // namespace tavrik
