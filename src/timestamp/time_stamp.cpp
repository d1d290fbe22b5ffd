#include "timestamp/time_stamp.hpp"

#include <charconv>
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

// The abbreviation may stand anywhere in the text; when several do, the last
// in calendar order wins.
std::optional<int> find_month(std::string_view text) {
    std::optional<int> month;
    for (std::size_t index = 0; index < month_names.size(); ++index) {
        if (text.find(month_names[index]) != std::string_view::npos) month = static_cast<int>(index);
    }
    return month;
}

int twenty_four_hour(int hour, std::string_view suffix) {
    if (suffix == "PM" && hour < 12) return hour + 12;
    if (suffix == "AM" && hour == 12) return 0;
    return hour;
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
    std::array<char, 16> whole{};
    const auto whole_end = std::to_chars(whole.data(), whole.data() + whole.size(), day_number).ptr;
    // to_chars is locale-free, so the point is "." in every region. A fraction
    // of n/86400 never rounds up to 1, so the text is always "0." and 7 digits.
    std::array<char, 16> part{};
    const auto part_end =
        std::to_chars(part.data(), part.data() + part.size(), fraction, std::chars_format::fixed, 7).ptr;

    std::string field(whole.data(), whole_end);
    field.append(part.data() + 1, part_end);
    if (field.size() < field_width) field.insert(0, field_width - field.size(), ' ');
    return field;
}

}  // namespace tavrik
