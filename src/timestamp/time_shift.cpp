/*
 * Turns a signed offset in text into seconds, writes seconds back as text, and moves a day and
 * second pair by them. The readers each take their part off the front of one shared view, so they
 * run in the order sign, hours, minutes, seconds. Whatever is left over at the end refuses the
 * text.
 */
#include "timestamp/time_shift.hpp"

#include <cstddef>

namespace tavrik {
namespace {

constexpr std::int32_t seconds_per_day = 86400;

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
    // A digit still waiting after `most` refuses the number instead of splitting it: "10000" with
    // `most` 4 stops at 1000, sees another 0 and gives nothing.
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

void append_two_digits(std::string& text, std::int32_t value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<std::int32_t> read_time_shift(std::string_view text) {
    const auto sign = read_sign(text);
    // Four digits at most: hours below 10,000.
    const auto hours = sign ? read_digits(text, 1, 4) : std::nullopt;
    if (!hours) return std::nullopt;
    std::int32_t seconds = *hours * 3600;
    // Minutes, then seconds, each after a colon.
    for (const std::int32_t unit : {60, 1}) {
        if (text.empty()) break;
        const auto part = read_sixty(text);
        if (!part) return std::nullopt;
        seconds += *part * unit;
    }
    if (!text.empty()) return std::nullopt;
    // The sign covers the whole sum: "-5:30" is -(18000 + 1800) = -19800.
    return *sign * seconds;
}

std::string time_shift_text(std::int32_t seconds) {
    std::string text(1, seconds < 0 ? '-' : '+');
    const std::int32_t size = seconds < 0 ? -seconds : seconds;
    const std::int32_t hours = size / 3600;
    // 9999 hours become "99" here and "99" below.
    if (hours >= 100) text += std::to_string(hours / 100);
    append_two_digits(text, hours % 100);
    text += ':';
    append_two_digits(text, size / 60 % 60);
    text += ':';
    append_two_digits(text, size % 60);
    return text;
}

day_serial_value shifted(day_serial_value moment, std::int32_t seconds) {
    // Floor division: a moment moved back past midnight lands on the day before.
    std::int32_t second = moment.second_of_day + seconds % seconds_per_day;
    // Division truncates toward zero, so the remainder above keeps the sign of `seconds`. With
    // second_of_day from 0 to 86399 one carry is enough: -172801 gives -2 days and -1 second,
    // which from midnight becomes second 86399 three days back.
    std::int32_t day = moment.day_number + seconds / seconds_per_day;
    if (second < 0) {
        second += seconds_per_day;
        --day;
    } else if (second >= seconds_per_day) {
        second -= seconds_per_day;
        ++day;
    }
    return {day, second};
}

}  // namespace tavrik
