#pragma once

// The terms of the calendar that a time stamp and the date field are read
// and written in: the month names, a date and clock time as a stamp states
// them, and the day serial.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavrik {

// The index is the month as stamp_time counts it (0 to 11).
inline constexpr std::array<std::string_view, 12> month_names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The date and clock time a stamp states, as written.
struct stamp_time {
    int year;
    int month;  // 0 to 11
    int day;
    int hour;
    int minute;
    int second;

    friend bool operator==(const stamp_time&, const stamp_time&) = default;
};

struct day_serial_value {
    std::int32_t day_number;     // whole days since 30 December 1899
    std::int32_t second_of_day;  // the time of day: the fraction is second_of_day / 86400
};

}  // namespace tavrik
