#pragma once

// Realistic waypoint records, the same on every machine, for the benchmarks:
// CR LF line ends; field 11 holds a time stamp in both forms
// ("05-MAY-09 1:20:30PM" and "05-MAY-09 11:20:30AM"); the date field is empty,
// stale or already right; about one record in forty has no time stamp, and
// one in a thousand carries a remark of a few hundred bytes.

#include <array>
#include <charconv>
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

inline void append_time_stamp(std::string& text, sequence& random) {
    constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    append_number(text, 1 + random.below(28), 2);
    text += '-';
    text += months[random.below(12)];
    text += '-';
    append_number(text, random.below(30), 2);
    text += ' ';
    append_number(text, 1 + random.below(12), 1);  // one or two digits: both forms
    text += ':';
    append_number(text, random.below(60), 2);
    text += ':';
    append_number(text, random.below(60), 2);
    text += random.below(2) == 0 ? "AM" : "PM";
}

inline void append_record(std::string& text, sequence& random, std::uint32_t number) {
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
        case 0: break;  // empty date field
        case 1: text += "  39000.0000000"; break;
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
    if (random.below(40) != 0) append_time_stamp(text, random);
    text += ',';
    text += remarks[random.below(remarks.size())];
    if (random.below(1000) == 0) text.append(200 + random.below(800), 'x');
    text += "\r\n";
}

inline std::string header(std::uint32_t records) {
    return "Waypoint export\r\nDatum,WGS 84,Lat/Lon hddd.ddddddd\r\n"
           "Fields,Kind,Number,Name,Latitude,Date,Longitude,Symbol,Display,Colour,Altitude m,Taken,Remark\r\n"
           "Count," + std::to_string(records) + "\r\n";
}

}  // namespace waypoints
