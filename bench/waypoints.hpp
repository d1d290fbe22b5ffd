#pragma once

// Realistic waypoint records, the same on every machine, for the benchmarks:
// CR LF line ends; field 11 holds the moment the waypoint was taken, in time
// order, in both forms ("05-MAY-09 1:20:30PM" and "05-MAY-09 11:20:30AM",
// for hours of one and of two digits); the date field is empty,
// stale or already right; about one record in forty has no time stamp, and
// one in a thousand carries a remark of a few hundred bytes.

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace waypoints {

// A small fixed generator, so the file is the same on every machine.
struct sequence {
    std::uint64_t state = 0x9e3779b97f4a7c15U;
    std::uint32_t below(std::uint32_t bound) {
        state = state * 6364136223846793005U + 1442695040888963407U;
        return static_cast<std::uint32_t>((state >> 33U) % bound);
    }
};

inline void append_number(std::string& text, std::uint32_t value, int width) {
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto length = static_cast<int>(end - digits.data());
    if (length < width) text.append(static_cast<std::size_t>(width - length), '0');
    text.append(digits.data(), end);
}

// A coordinate such as 52.5123456 or -13.4012345.
inline void append_coordinate(std::string& text, sequence& random, std::uint32_t degrees) {
    if (random.below(4) == 0) text += '-';
    append_number(text, random.below(degrees), 1);
    text += '.';
    append_number(text, random.below(10000000), 7);
}

// The waypoints of a receiver follow one another in time: a few seconds to a
// few hours apart, and now and then days apart, between two trips.
struct clock {
    std::chrono::sys_seconds now = std::chrono::sys_days{std::chrono::year{2005} / 3 / 14} + std::chrono::hours{7};
    void advance(sequence& random) {
        now += std::chrono::seconds{2 + random.below(random.below(50) == 0 ? 3600 : 180)};
        if (random.below(5000) == 0) now += std::chrono::days{1 + random.below(10)};
    }
};

// "05-MAY-09 1:20:30PM" or "05-MAY-09 11:20:30AM", on the twelve-hour clock.
inline void append_time_stamp(std::string& text, std::chrono::sys_seconds moment) {
    using namespace std::chrono;
    constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{moment - day};
    const auto hour = static_cast<std::uint32_t>(time.hours().count());
    append_number(text, static_cast<unsigned>(date.day()), 2);
    text += '-';
    text += months[static_cast<unsigned>(date.month()) - 1];
    text += '-';
    append_number(text, static_cast<std::uint32_t>(static_cast<int>(date.year()) % 100), 2);
    text += ' ';
    append_number(text, hour % 12 == 0 ? 12 : hour % 12, 1);
    text += ':';
    append_number(text, static_cast<std::uint32_t>(time.minutes().count()), 2);
    text += ':';
    append_number(text, static_cast<std::uint32_t>(time.seconds().count()), 2);
    text += hour < 12 ? "AM" : "PM";
}

inline void append_record(std::string& text, sequence& random, clock& time, std::uint32_t number) {
    constexpr std::array<std::string_view, 8> names{"CAMP      ", "SUMMIT    ", "HUT       ", "SPRING    ",
                                                    "BRIDGE    ", "PASS      ", "CAR PARK  ", "FORD      "};
    constexpr std::array<std::string_view, 6> remarks{"", "cairn and book", "water", "", "steep, loose scree", ""};
    text += "WP,";
    append_number(text, number, 1);
    text += ',';
    text += names[random.below(names.size())];
    text += ',';
    append_coordinate(text, random, 90);
    text += ',';
    switch (random.below(3)) {
        case 0:
            break;  // empty date field
        case 1:
            text += "  39000.0000000";
            break;
        default:
            append_number(text, 39000 + random.below(8000), 5);
            text += '.';
            append_number(text, random.below(10000000), 7);
    }
    text += ',';
    append_coordinate(text, random, 180);
    text += ",0,";
    append_number(text, random.below(100), 1);
    text += ",1,";
    append_number(text, random.below(4000), 1);
    text += '.';
    append_number(text, random.below(10), 1);
    text += ',';
    // About one record in forty has no time stamp.
    time.advance(random);
    if (random.below(40) != 0) append_time_stamp(text, time.now);
    text += ',';
    text += remarks[random.below(remarks.size())];
    if (random.below(1000) == 0) text.append(200 + random.below(800), 'x');
    text += "\r\n";
}

inline std::string header(std::uint32_t records) {
    return "Waypoint export\r\nDatum,WGS 84,Lat/Lon hddd.ddddddd\r\n"
           "Fields,Kind,Number,Name,Latitude,Date,Longitude,Symbol,Display,Colour,Altitude m,Taken,Remark\r\n"
           "Count," +
           std::to_string(records) + "\r\n";
}

}  // namespace waypoints
