#include "timestamp/time_shift.hpp"

#include <cstddef>

#include "timestamp/readers.hpp"

namespace tavrik {
namespace {

constexpr shift_seconds seconds_per_week = shift_seconds{7} * seconds_per_day;

using stamp_readers::cursor;
using stamp_readers::read_char;
using stamp_readers::read_number;

bool at_end(const cursor& text) { return text.at == text.end; }

// Digits, up to `most` of them, that `unit` ends ("1024w", "3d"): their
// number, and the text after the unit; nothing, and the text as it was,
// where the digits end in anything else.
std::optional<shift_seconds> read_counted(cursor& text, std::size_t most, char unit) {
    cursor rest = text;
    const auto count = read_number(rest, 1, most);
    if (!count || !read_char(rest, unit)) return std::nullopt;
    text = rest;
    return *count;
}

std::optional<shift_seconds> read_whole_shift(cursor text) {
    const int sign = stamp_readers::read_sign(text);
    if (sign == 0) return std::nullopt;
    shift_seconds seconds = 0;
    bool some = false;
    if (const auto weeks = read_counted(text, 4, 'w')) {
        seconds += *weeks * seconds_per_week;
        some = true;
    }
    if (const auto days = read_counted(text, 5, 'd')) {
        seconds += *days * seconds_per_day;
        some = true;
    }
    if (!at_end(text)) {
        // "H", "H:MM" or "H:MM:SS", hours below 10,000.
        const auto clock = stamp_readers::read_hours_clock(text, {.hour_digits = 4, .fewest_part_digits = 2});
        if (!clock || !at_end(text)) return std::nullopt;
        seconds += *clock;
        some = true;
    }
    if (!some || seconds > longest_shift) return std::nullopt;
    return sign * seconds;
}

}  // namespace

std::optional<shift_seconds> read_time_shift(std::string_view text) {
    return stamp_readers::read_padded(text, read_whole_shift);
}

day_serial_value shifted(day_serial_value moment, shift_seconds seconds) {
    // The whole days apart only for a shift of a day or more: a zone's
    // offset, which every record of a run with --zone is moved by, never
    // is, and needs no division.
    shift_seconds days = 0;
    if (seconds <= -seconds_per_day || seconds >= seconds_per_day) {
        days = seconds / seconds_per_day;
        seconds %= seconds_per_day;
    }
    auto second = static_cast<std::int32_t>(moment.second_of_day + seconds);
    // Floor division: a moment moved back past midnight lands on the day
    // before. Without a branch, which the records' times of day could not
    // foretell.
    const int carry = (second >= seconds_per_day ? 1 : 0) - (second < 0 ? 1 : 0);
    second -= carry * seconds_per_day;
    return {static_cast<std::int32_t>(moment.day_number + days + carry), second};
}

bool fits_date_field(const day_serial_value& moment) {
    return moment.day_number >= -9999 && moment.day_number <= 99999;
}

}  // namespace tavrik
