#pragma once

// The time stamp a receiver writes into field 11 of a waypoint, such as
// "05-MAY-09 1:20:30PM", and the day serial that field 5 carries for it
// (days since 30 December 1899, the time of day as the fraction).

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Searched in calendar order; the index is the month as std::tm counts it (0 to 11).
inline constexpr std::array<std::string_view, 12> month_names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The date and clock time the text states, as written: fields may lie outside
// their ranges (second 60, day 0, hour 24) until day_serial normalises them.
// Nothing when the text holds no time stamp: no month abbreviation, too short
// for its form, or a numeric group without a single digit.
std::optional<std::tm> decode_time_stamp(std::string_view text);

struct day_serial_value {
    std::int32_t day_number;     // whole days since 30 December 1899
    double fraction;             // time of day, 0 <= fraction < 1
    std::int32_t second_of_day;  // the same time of day in seconds: fraction is second_of_day / 86400
};

// The calendar date and clock time of the stamp itself, normalised by plain
// calendar arithmetic: no time zone and no daylight saving take part.
day_serial_value day_serial(const std::tm& time);

// Room enough for any date field: the day number and the fraction's text.
inline constexpr std::size_t longest_date_field = 32;

// The 13-character date field: day number, ".", seven decimals of the
// fraction; longer only for a day number of more than five digits.
std::string format_date_field(std::int32_t day_number, double fraction);

// The same text for a day serial given as its day number and second of the
// day, written like std::to_chars writes: to `out`, which has room for
// longest_date_field characters, returning the end of what it wrote. It
// allocates nothing, and rounds by integer arithmetic.
char* write_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day);

}  // namespace tavrik
