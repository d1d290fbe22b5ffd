#include "timestamp/zones.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tavrik {
namespace {

// Seconds since 1970 of a date and clock time, as UTC counts them.
std::int64_t seconds_of(int year, unsigned month, unsigned day, int hour, int minute, int second = 0) {
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    return date.time_since_epoch().count() * std::int64_t{86400} + std::int64_t{hour} * 3600 +
           std::int64_t{minute} * 60 + second;
}

// Clock times of zones east and west, both changes of daylight saving,
// rules that changed, and the years after the last change, which the
// zone's own rule gives.
TEST(Zones, GiveTheMomentAClockTimeNames) {
    using kind = zone_reading::kind;
    const struct {
        const char* zone;
        std::int64_t local;
        kind what;
        int hours_east;  // for one moment: its offset east of UTC, in seconds
    } cases[] = {
        {"Europe/Berlin", seconds_of(2009, 5, 5, 13, 20, 30), kind::one, 7200},
        {"Europe/Berlin", seconds_of(2009, 1, 5, 13, 20, 30), kind::one, 3600},
        {"Europe/Berlin", seconds_of(2009, 3, 29, 2, 30), kind::skipped, 0},
        {"Europe/Berlin", seconds_of(2009, 10, 25, 2, 30), kind::doubled, 0},
        {"Europe/Berlin", seconds_of(2009, 10, 25, 3, 0), kind::one, 3600},
        {"Europe/Berlin", seconds_of(2100, 7, 1, 12, 0), kind::one, 7200},  // the rule's years
        {"Europe/Berlin", seconds_of(2100, 3, 28, 2, 30), kind::skipped, 0},
        {"America/New_York", seconds_of(2009, 3, 8, 2, 30), kind::skipped, 0},
        {"America/New_York", seconds_of(2006, 4, 2, 2, 30), kind::skipped, 0},  // before the rules of 2007
        {"America/New_York", seconds_of(2009, 11, 1, 1, 30), kind::doubled, 0},
        {"America/New_York", seconds_of(2009, 7, 1, 12, 0), kind::one, -4 * 3600},
        {"Europe/Moscow", seconds_of(2011, 10, 30, 2, 30), kind::one, 4 * 3600},  // no change back in 2011
        {"Europe/Moscow", seconds_of(2014, 10, 26, 1, 30), kind::doubled, 0},
        {"Europe/Moscow", seconds_of(2020, 1, 1, 12, 0), kind::one, 3 * 3600},
        {"America/Sao_Paulo", seconds_of(2018, 11, 4, 0, 30), kind::skipped, 0},
        {"America/Sao_Paulo", seconds_of(2019, 11, 3, 0, 30), kind::one, -3 * 3600},  // none since 2019
        {"Australia/Sydney", seconds_of(2021, 1, 15, 12, 0), kind::one, 11 * 3600},
        {"Australia/Sydney", seconds_of(2021, 4, 4, 2, 30), kind::doubled, 0},
        {"Australia/Sydney", seconds_of(2121, 10, 5, 2, 30), kind::skipped, 0},
        {"Europe/Dublin", seconds_of(2030, 1, 10, 12, 0), kind::one, 0},  // a daylight time below the standard
        {"Europe/Dublin", seconds_of(2030, 7, 10, 12, 0), kind::one, 3600},
        {"Asia/Kolkata", seconds_of(2009, 5, 5, 13, 20), kind::one, 19800},
        {"UTC", seconds_of(2009, 5, 5, 13, 20), kind::one, 0},
    };
    for (const auto& c : cases) {
        const auto zone = find_zone(c.zone);
        ASSERT_TRUE(zone.has_value()) << c.zone;
        zone_period period;
        const zone_reading reading = utc_of_local(*zone, c.local, period);
        EXPECT_EQ(reading.what, c.what) << c.zone << " " << c.local;
        if (c.what == kind::one) {
            EXPECT_EQ(reading.utc, c.local - c.hours_east) << c.zone << " " << c.local;
        }
    }
}

// Changes that lie close together, where a clock time cannot be read at
// once from its stretch: each is still one moment, skipped or doubled.
TEST(Zones, ReadClockTimesBetweenChangesCloseTogether) {
    using kind = zone_reading::kind;
    // +1 from 1 March 2009 for five days, then back to UTC.
    const time_zone zone{"close", {seconds_of(2009, 3, 1, 0, 0), seconds_of(2009, 3, 6, 0, 0)}, {0, 3600, 0}, {}};
    const struct {
        std::int64_t local;
        kind what;
        int east;
    } cases[] = {
        {seconds_of(2009, 2, 28, 23, 59, 59), kind::one, 0}, {seconds_of(2009, 3, 1, 0, 30), kind::skipped, 0},
        {seconds_of(2009, 3, 1, 1, 0), kind::one, 3600},     {seconds_of(2009, 3, 5, 23, 59, 59), kind::one, 3600},
        {seconds_of(2009, 3, 6, 0, 0), kind::doubled, 0},    {seconds_of(2009, 3, 6, 0, 59, 59), kind::doubled, 0},
        {seconds_of(2009, 3, 6, 1, 0), kind::one, 0},        {seconds_of(2009, 3, 3, 12, 0), kind::one, 3600},
    };
    for (const auto& c : cases) {
        zone_period period;
        const zone_reading reading = utc_of_local(zone, c.local, period);
        EXPECT_EQ(reading.what, c.what) << c.local;
        if (c.what == kind::one) {
            EXPECT_EQ(reading.utc, c.local - c.east) << c.local;
        }
    }
}

TEST(Zones, KnowTheirNamesAndTheOlderOnesInAnyLetterCase) {
    EXPECT_EQ(find_zone("europe/BERLIN")->name(), "Europe/Berlin");
    EXPECT_EQ(find_zone("Asia/Calcutta")->name(), "Asia/Kolkata");  // a link tz keeps
    EXPECT_FALSE(find_zone("Europe/Berln").has_value());
    EXPECT_FALSE(find_zone("").has_value());
    // Windows' names, for their default zones; CLDR gives India's by its older name.
    EXPECT_EQ(find_zone("W. Europe Standard Time")->name(), "Europe/Berlin");
    EXPECT_EQ(find_zone("india standard time")->name(), "Asia/Kolkata");
    EXPECT_EQ(find_zone("UTC")->name(), "Etc/UTC");
    EXPECT_FALSE(find_zone("W. Europe Standard Time_dstoff").has_value());
    EXPECT_TRUE(turns_daylight_saving_off("W. Europe Standard Time_DSTOFF"));
    EXPECT_FALSE(turns_daylight_saving_off("W. Europe Standard Time"));
    EXPECT_FALSE(turns_daylight_saving_off("_dstof"));
    EXPECT_EQ(closest_zone_names("W. Europe Standrd Time", 1),
              std::vector<std::string_view>{"W. Europe Standard Time"});
    EXPECT_EQ(windows_zone_release(), "49");
    const auto names = zone_names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_GT(names.size(), 500U);
    EXPECT_EQ(zone_release().size(), 5U) << zone_release();  // "2026f"
}

// The names a user may have meant: the zones of the place typed first, in
// any case, then those fewest edits away, letters counted in any case.
TEST(Zones, SuggestThePlaceTypedFirst) {
    using names = std::vector<std::string_view>;
    EXPECT_EQ(closest_zone_names("Paris", 1), names{"Europe/Paris"});
    EXPECT_EQ(closest_zone_names("new_york", 1), names{"America/New_York"});
    EXPECT_EQ(closest_zone_names("new york", 1), names{"America/New_York"});
    EXPECT_EQ(closest_zone_names("sydney", 1), names{"Australia/Sydney"});
    EXPECT_EQ(closest_zone_names("EUROPE/BERLN", 1), names{"Europe/Berlin"});
    EXPECT_EQ(closest_zone_names("Europe/Berln", 3), (names{"Europe/Berlin", "Europe/Dublin", "Europe/Jersey"}));
}

// A zone of a POSIX rule alone, and one read from a zone file's bytes, each
// held to the table's over 1900 to 2100.
TEST(Zones, ComeFromARuleOrAZoneFile) {
    const auto fixed = zone_of_rule("<+0330>-3:30");
    ASSERT_TRUE(fixed.has_value());
    zone_period period;
    EXPECT_EQ(fixed->offset_at(seconds_of(2009, 5, 5, 0, 0), period), 12600);
    EXPECT_TRUE(same_offsets(*zone_of_rule("UTC0"), *find_zone("Etc/UTC")));
    EXPECT_TRUE(same_offsets(*zone_of_rule("EST5"), *find_zone("Etc/GMT+5")));
    EXPECT_FALSE(same_offsets(*zone_of_rule("CET-1CEST,M3.5.0,M10.5.0/3"), *find_zone("Europe/Berlin")))
        << "Berlin's history differs";
    EXPECT_FALSE(zone_of_rule("CET-1CEST").has_value()) << "daylight dates the C library would choose itself";
    EXPECT_FALSE(zone_of_rule("Europe/Paris").has_value());
    // A zone file: a change of +1 to +2 in 2000, then a rule.
    std::string file = "TZif2" + std::string(15, '\0');
    const auto put = [&file](std::uint64_t value, int bytes) {
        for (int at = bytes - 1; at >= 0; --at)
            file += static_cast<char>(value >> (8U * static_cast<unsigned>(at)) & 0xFFU);
    };
    for (const std::uint32_t count : {0U, 0U, 0U, 0U, 1U, 1U}) put(count, 4);
    put(0, 4);  // the 32-bit part: one type, one byte of names
    file += std::string(3, '\0');
    file += "TZif2" + std::string(15, '\0');
    for (const std::uint32_t count : {0U, 0U, 0U, 1U, 2U, 4U}) put(count, 4);
    put(static_cast<std::uint64_t>(seconds_of(2000, 1, 1, 0, 0)), 8);
    file += '\1';
    for (const std::uint32_t offset : {3600U, 7200U}) {
        put(offset, 4);
        file += std::string{'\0', '\0'};
    }
    file += std::string{"ABC"} + '\0' + "\n<+02>-2\n";
    const auto zone = zone_of_tzif(file, "file");
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(zone->offset_at(seconds_of(1999, 12, 31, 23, 59, 59), period), 3600);
    EXPECT_EQ(zone->offset_at(seconds_of(2000, 1, 1, 0, 0), period), 7200);
    EXPECT_EQ(zone->offset_at(seconds_of(2090, 1, 1, 0, 0), period), 7200);
    for (std::size_t cut = 0; cut < file.size(); cut += 7)
        EXPECT_FALSE(zone_of_tzif(file.substr(0, cut), "cut").has_value()) << cut;
}

}  // namespace
}  // namespace tavrik
