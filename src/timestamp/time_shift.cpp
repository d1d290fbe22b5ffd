#include "timestamp/time_shift.hpp"

#include <cstddef>

namespace tavrik {
namespace {

constexpr shift_seconds seconds_per_week = shift_seconds{7} * seconds_per_day;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "+" or "-", as 1 or -1.
std::optional<std::int32_t> read_sign(std::string_view& text) {
    if (!text.starts_with('+') && !text.starts_with('-')) return std::nullopt;
    const std::int32_t sign = text.starts_with('-') ? -1 : 1;
    text.remove_prefix(1);
    return sign;
}

// Reads `least` to `most` digits at the front of `text`, and no more digits follow.
std::optional<std::int32_t> read_digits(std::string_view& text, std::size_t least, std::size_t most) {
    std::size_t count = 0;
    std::int32_t value = 0;
    while (count < text.size() && count < most && is_digit(text[count])) value = value * 10 + (text[count++] - '0');
    if (count < least || (count < text.size() && is_digit(text[count]))) return std::nullopt;
    text.remove_prefix(count);
    return value;
}

// ":" and two digits, 00 to 59.
std::optional<std::int32_t> read_sixty(std::string_view& text) {
    if (text.empty() || text.front() != ':') return std::nullopt;
    text.remove_prefix(1);
    const auto value = read_digits(text, 2, 2);
    if (!value || *value > 59) return std::nullopt;
    return value;
}

// Digits, up to `most` of them, that `unit` ends ("1024w", "3d"): their
// number, and the text after the unit; nothing, and the text as it was,
// where the digits end in anything else.
std::optional<shift_seconds> read_counted(std::string_view& text, std::size_t most, char unit) {
    std::string_view rest = text;
    const auto count = read_digits(rest, 1, most);
    if (!count || !rest.starts_with(unit)) return std::nullopt;
    rest.remove_prefix(1);
    text = rest;
    return *count;
}

// "H", "H:MM" or "H:MM:SS", hours below 10,000: in seconds.
std::optional<shift_seconds> read_clock(std::string_view& text) {
    const auto hours = read_digits(text, 1, 4);
    if (!hours) return std::nullopt;
    shift_seconds seconds = shift_seconds{*hours} * 3600;
    // Minutes, then seconds, each after a colon.
    for (const std::int32_t unit : {60, 1}) {
        if (text.empty()) break;
        const auto part = read_sixty(text);
        if (!part) return std::nullopt;
        seconds += shift_seconds{*part} * unit;
    }
    return seconds;
}

}  // namespace

std::optional<shift_seconds> read_time_shift(std::string_view text) {
    const auto sign = read_sign(text);
    if (!sign) return std::nullopt;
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
    if (!text.empty()) {
        const auto clock = read_clock(text);
        if (!clock || !text.empty()) return std::nullopt;
        seconds += *clock;
        some = true;
    }
    if (!some || seconds > longest_shift) return std::nullopt;
    return *sign * seconds;
}

day_serial_value shifted(day_serial_value moment, shift_seconds seconds) {
    // Floor division: a moment moved back past midnight lands on the day before.
    auto second = static_cast<std::int32_t>(moment.second_of_day + seconds % seconds_per_day);
    auto day = static_cast<std::int32_t>(moment.day_number + seconds / seconds_per_day);
    if (second < 0) {
        second += seconds_per_day;
        --day;
    } else if (second >= seconds_per_day) {
        second -= seconds_per_day;
        ++day;
    }
    return {day, second};
}

bool fits_date_field(const day_serial_value& moment) {
    return moment.day_number >= -9999 && moment.day_number <= 99999;
}

}  // namespace tavrik
