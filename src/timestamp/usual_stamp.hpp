#pragma once

// The receiver's two usual time-stamp shapes read straight to the day
// serial, where the records are read. Any other text goes the general
// reading (time_stamp.hpp), which the tests hold the short way to.
//
// Each function here is written where it is called (always_inline), the
// reading of nearly every record's stamp into the line loop: there its
// answer stays in registers, 10 instructions a record fewer than GCC's own
// choice, which calls one of them whichever are left to it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "bits/ascii.hpp"
#include "bits/byte_shape.hpp"
#include "timestamp/calendar.hpp"
#include "timestamp/readers.hpp"
#include "timestamp/time_stamp.hpp"

namespace tavrik {
namespace usual_stamp {

using stamp_readers::case_bit;
using stamp_readers::half_day;
using stamp_readers::half_day_contradicts;
using stamp_readers::month_of;
using stamp_readers::twenty_four_hour;
using stamp_readers::two_digit_year;

// "05-MAY-09 1:20:30PM" or, with two hour digits, "05-MAY-09 11:20:30AM",
// the whole of a text of its length: its first sixteen bytes matched as one
// shape (byte_shape.hpp), the rest byte by byte. A function for each number
// of hour digits, so that every place is a constant. A stamp followed by
// anything, which the rest of the field is held to (puts_in_doubt), goes
// the general way. The shape holds the clock in range: the tens of the
// minutes and the seconds to 5, and of a two-digit hour to 1, which the
// 24-hour clock takes to 23 at most; a clock past those goes the general
// way too, which carries it. What it read is handed to `make` as it stands:
// the two digits of the year, the month (0 to 11), the day, the hour on the
// 24-hour clock, the minute and the second.
template <std::size_t hour_digits, typename maker>
[[gnu::always_inline]] inline auto read_usual_shape_with(std::string_view text, maker make)
    -> decltype(make(0, 0, 0, 0, 0, 0)) {
    constexpr std::size_t end = 18 + hour_digits;
    constexpr byte_shape first_sixteen = byte_shape_of(hour_digits == 1 ? "99-___-99 9:59:5" : "99-___-99 19:59:");
    // Byte 16: the seconds' last digit, or with two hour digits their tens.
    constexpr char highest_at_16 = hour_digits == 1 ? '9' : '5';
    const char* const at = text.data();
    const char half_letter = static_cast<char>(at[end - 2] | case_bit);
    // After the sixteen: the rest of the seconds, AM or PM, and the end.
    if (text.size() != end || !matches(at, first_sixteen) || at[16] < '0' || at[16] > highest_at_16 ||
        !is_digit(at[end - 3]) || (half_letter != 'a' && half_letter != 'p') || (at[end - 1] | case_bit) != 'm') {
        return std::nullopt;
    }
    const int month = month_of(at + 3);
    if (month < 0) return std::nullopt;
    const auto value = [](const char* digits) { return (digits[0] - '0') * 10 + (digits[1] - '0'); };
    const int hour = hour_digits == 1 ? at[10] - '0' : value(at + 10);
    const half_day half = half_letter == 'p' ? half_day::pm : half_day::am;
    if (half_day_contradicts(hour, half)) return std::nullopt;  // doubtful: the general way says so
    const char* const minutes = at + end - 7;
    return make(value(at + 7), month, value(at), twenty_four_hour(hour, half), value(minutes), value(minutes + 3));
}

template <typename maker>
[[gnu::always_inline]] inline auto read_usual_shape(std::string_view text, maker make)
    -> decltype(make(0, 0, 0, 0, 0, 0)) {
    constexpr std::size_t short_shape = 19;  // with a one-digit hour
    if (text.size() < short_shape || text.size() > short_shape + 1) return std::nullopt;
    if (text[11] == ':') return read_usual_shape_with<1>(text, make);
    if (text.size() == short_shape) return std::nullopt;
    return read_usual_shape_with<2>(text, make);
}

// Each month of the hundred years that two digits name (two_digit_year),
// month by month from January 2000 of "00": the day serial of its first
// day, times 32, and its number of days. A usual stamp's date is then one
// look-up, checked and counted from without the calendar's arithmetic.
inline constexpr std::size_t months_a_year = 12;
constexpr std::size_t month_of_two_digit_year(int digits, int month) {
    return static_cast<std::size_t>(digits) * months_a_year + static_cast<std::size_t>(month);
}
inline constexpr std::array<std::uint32_t, 100 * months_a_year> months_of_two_digit_years = [] {
    constexpr std::uint32_t first_day = days_from_march_of_year_minus_4000(1899, 12, 30);
    std::array<std::uint32_t, 100 * months_a_year> months{};
    for (int digits = 0; digits < 100; ++digits) {
        for (int month = 1; month <= 12; ++month) {
            const int year = two_digit_year(digits);
            const std::uint32_t serial = days_from_march_of_year_minus_4000(year, month, 1) - first_day;
            months[month_of_two_digit_year(digits, month - 1)] =
                serial * 32 + static_cast<std::uint32_t>(last_day_of_month(year, month));
        }
    }
    return months;
}();

// The usual stamp as its day serial, where its day is one of its month's
// (the shape has held its clock in range); a day past it goes the general
// way, which carries it.
inline constexpr auto usual_stamp_day_serial = [](int year, int month, int day, int hour, int minute, int second)
                                                   __attribute__((always_inline)) -> serial_reading {
    const std::uint32_t month_entry = months_of_two_digit_years[month_of_two_digit_year(year, month)];
    if (static_cast<std::uint32_t>(day - 1) >= (month_entry & 31U)) return std::nullopt;
    return day_serial_value{static_cast<std::int32_t>(month_entry / 32) + day - 1, hour * 3600 + minute * 60 + second,
                            false, no_stated_offset};
};

}  // namespace usual_stamp

// The short way alone: the day serial of the receiver's two shapes
// (decode_usual_shape) with every field in range; none for any other text.
[[gnu::always_inline]] inline serial_reading usual_stamp_serial(std::string_view text) {
    return usual_stamp::read_usual_shape(text, usual_stamp::usual_stamp_day_serial);
}

// The day serial of the time stamp at the start of `text`, read in the
// built-in forms: day_serial of decode_time_stamp, none or doubtful where
// that is. Its short way, as a guarded early return, takes the usual stamp
// straight to the serial; the tests hold it to the long way.
[[gnu::always_inline]] inline serial_reading stamp_serial(std::string_view text) {
    if (auto serial = usual_stamp_serial(text)) return serial;
    return general_stamp_serial(text);
}

}  // namespace tavrik
