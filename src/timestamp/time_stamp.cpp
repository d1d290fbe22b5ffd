#include "timestamp/time_stamp.hpp"

#include <bit>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <chrono>

namespace tavrik {
namespace {

// Where the numeric groups stand. Position 11 tells the forms apart:
// "05-MAY-09 1:20:30PM" (one-digit hour) and "05-MAY-09 11:20:30PM".
struct stamp_layout {
    std::size_t hour_width;
    std::size_t minute;
    std::size_t second;
    std::size_t suffix;  // "AM" or "PM" right after the seconds
    std::size_t length;  // the text up to and including the seconds
};
constexpr stamp_layout one_digit_hour{1, 12, 15, 17, 17};
constexpr stamp_layout two_digit_hour{2, 13, 16, 18, 18};
constexpr std::size_t day_at = 0;
constexpr std::size_t year_at = 7;
constexpr std::size_t hour_at = 10;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a group the way atoi reads a text of just these characters. A group
// without a single digit is nothing: atoi would make a 0 of it, and a made-up
// date must never replace the one a record holds.
std::optional<int> read_group(std::string_view group) {
    std::size_t at = 0;
    while (at < group.size() && is_space(group[at])) ++at;
    const bool negative = at < group.size() && group[at] == '-';
    if (at < group.size() && (group[at] == '-' || group[at] == '+')) ++at;
    if (at == group.size() || !is_digit(group[at])) return std::nullopt;
    int value = 0;
    for (; at < group.size() && is_digit(group[at]); ++at) value = value * 10 + (group[at] - '0');
    return negative ? -value : value;
}

// For each first letter, the months whose abbreviation starts with it, one bit each.
constexpr std::array<std::uint16_t, 256> months_by_initial = [] {
    std::array<std::uint16_t, 256> months{};
    for (std::size_t index = 0; index < month_names.size(); ++index) {
        months[static_cast<unsigned char>(month_names[index][0])] |= static_cast<std::uint16_t>(1U << index);
    }
    return months;
}();

// The abbreviation may stand anywhere in the text; when several do, the last
// in calendar order wins. One pass: most characters start no month at all.
std::optional<int> find_month(std::string_view text) {
    int month = -1;
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        for (unsigned candidates = months_by_initial[static_cast<unsigned char>(text[at])]; candidates != 0;
             candidates &= candidates - 1) {
            const int index = std::countr_zero(candidates);
            const std::string_view name = month_names[static_cast<std::size_t>(index)];
            if (index > month && text[at + 1] == name[1] && text[at + 2] == name[2]) month = index;
        }
    }
    if (month < 0) return std::nullopt;
    return month;
}

int twenty_four_hour(int hour, std::string_view suffix) {
    if (suffix == "PM" && hour < 12) return hour + 12;
    if (suffix == "AM" && hour == 12) return 0;
    return hour;
}

// The point and seven decimals of a fraction 0 <= fraction < 1, rounded as
// to_chars rounds them. Rounding the scaled fraction to an integer gives the
// same digits, much faster, wherever the last digit is far from a tie; only
// next to one does to_chars decide. A fraction of n/86400 is never within
// 0.018 of a tie, and never rounds up to 1.
char* put_seven_decimals(char* out, double fraction) {
    constexpr double scale = 1e7;
    constexpr double tie_margin = 1e-3;
    const double scaled = fraction * scale;
    const double whole = std::floor(scaled);
    if (fraction >= 0 && fraction < 1 && std::abs(scaled - whole - 0.5) > tie_margin) {
        auto digits = static_cast<std::uint32_t>(whole) + (scaled - whole > 0.5 ? 1U : 0U);
        if (digits < static_cast<std::uint32_t>(scale)) {
            *out = '.';
            for (char* digit = out + 7; digit > out; --digit) {
                *digit = static_cast<char>('0' + digits % 10);
                digits /= 10;
            }
            return out + 8;
        }
    }
    std::array<char, 16> part{};
    const auto part_end =
        std::to_chars(part.data(), part.data() + part.size(), fraction, std::chars_format::fixed, 7).ptr;
    // Past the "0" before the point.
    return std::copy(part.data() + 1, part_end, out);
}

}  // namespace

std::optional<std::tm> decode_time_stamp(std::string_view text) {
    const bool one_digit = text.size() > hour_at + 1 && text[hour_at + 1] == ':';
    const stamp_layout& layout = one_digit ? one_digit_hour : two_digit_hour;
    if (text.size() < layout.length) return std::nullopt;

    const auto month = find_month(text);
    const auto day = read_group(text.substr(day_at, 2));
    const auto year = read_group(text.substr(year_at, 2));
    const auto hour = read_group(text.substr(hour_at, layout.hour_width));
    const auto minute = read_group(text.substr(layout.minute, 2));
    const auto second = read_group(text.substr(layout.second, 2));
    if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;

    std::tm time{};
    time.tm_year = *year + 100;  // two-digit years are 2000 to 2099
    time.tm_mon = *month;
    time.tm_mday = *day;
    time.tm_hour = twenty_four_hour(*hour, text.substr(layout.suffix, 2));
    time.tm_min = *minute;
    time.tm_sec = *second;
    return time;
}

day_serial_value day_serial(const std::tm& time) {
    using namespace std::chrono;
    // Counting every field as an offset from the first of the month carries
    // second 60, day 0 or hour 24 into the neighbouring minute, month or day.
    const year_month month_of_stamp = year{time.tm_year + 1900} / January + months{time.tm_mon};
    const sys_seconds moment = sys_days{month_of_stamp / 1} + days{time.tm_mday - 1} + hours{time.tm_hour} +
                               minutes{time.tm_min} + seconds{time.tm_sec};
    const sys_days date = floor<days>(moment);
    constexpr sys_days day_zero = 1899y / December / 30;
    return {static_cast<std::int32_t>((date - day_zero).count()),
            duration<double, days::period>{moment - date}.count()};
}

std::string format_date_field(std::int32_t day_number, double fraction) {
    constexpr std::size_t field_width = 13;
    std::array<char, 32> text{};
    // to_chars is locale-free, so the point is "." in every region.
    char* end = std::to_chars(text.data(), text.data() + 16, day_number).ptr;
    end = put_seven_decimals(end, fraction);
    const auto length = static_cast<std::size_t>(end - text.data());
    std::string field(field_width > length ? field_width - length : 0, ' ');
    field.append(text.data(), end);
    return field;
}

}  // namespace tavrik
