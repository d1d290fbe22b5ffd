#include "timestamp/time_stamp.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "timestamp/readers.hpp"

namespace tavrik {
namespace {

using namespace stamp_readers;

// Between day, month and year: "-", "/", "." or a run of spaces and tabs.
bool read_date_separator(cursor& text) {
    const char separator = peek(text);
    if (separator == '-' || separator == '/' || separator == '.') {
        ++text.at;
        return true;
    }
    return skip_blanks(text) > 0;
}

// Four digits, or two read as POSIX strptime reads %y: 69 to 99 are 1969 to
// 1999, 00 to 68 are 2000 to 2068.
std::optional<int> read_year(cursor& text) {
    const char* const start = text.at;
    const auto year = read_number(text, 2, 4);
    if (!year) return std::nullopt;
    const auto digits = text.at - start;
    if (digits == 2) return two_digit_year(*year);
    return digits == 4 ? four_digit_year(*year) : std::nullopt;
}

struct calendar_date {
    int year;
    int month;  // 0 to 11
    int day;
};

struct clock_time {
    int hour;
    int minute;
    int second;
};

// hour:minutes, then optionally :seconds and a fraction of a second.
std::optional<clock_time> read_clock(cursor& text) {
    const auto hour = read_number(text, 1, 2);
    if (!hour || !read_char(text, ':')) return std::nullopt;
    const auto minute = read_number(text, 2, 2);
    if (!minute) return std::nullopt;
    if (!read_char(text, ':')) return clock_time{*hour, *minute, 0};
    const auto second = read_number(text, 2, 2);
    if (!second) return std::nullopt;
    skip_fraction(text);
    return clock_time{*hour, *minute, *second};
}

// The date readers take the date and the blanks (or ISO 8601's T) before the clock.

// 05-MAY-09 1:20:30PM or MAY 5 2009 1:20:30PM: the day before or after the
// month name, then the year.
std::optional<calendar_date> read_date_with_month_name(cursor& text) {
    const bool month_first = !is_digit(peek(text));
    std::optional<int> day;
    if (!month_first && (!(day = read_number(text, 1, 2)) || !read_date_separator(text))) return std::nullopt;
    const auto month = read_month_name(text);
    if (!month || !read_date_separator(text)) return std::nullopt;
    if (month_first && (!(day = read_number(text, 1, 2)) || !read_date_separator(text))) return std::nullopt;
    const auto year = read_year(text);
    if (!year || skip_blanks(text) == 0) return std::nullopt;
    return calendar_date{*year, *month, *day};
}

// 2009-05-05T13:20:30Z
std::optional<calendar_date> read_iso_date(cursor& text) {
    const auto digits = read_number(text, 4, 4);
    const auto year = digits ? four_digit_year(*digits) : std::nullopt;
    if (!year || !read_char(text, '-')) return std::nullopt;
    const auto month = read_month_number(text, 2);
    if (!month || !read_char(text, '-')) return std::nullopt;
    const auto day = read_number(text, 1, 2);
    if (!day || (!read_letter(text, 't') && skip_blanks(text) == 0)) return std::nullopt;
    return calendar_date{*year, *month, *day};
}

// ISO 8601 dates are the only ones followed by a zone designator.
enum class date_form { month_by_name, iso_8601 };

// The date in any of the three forms.
std::optional<calendar_date> read_date(cursor& text, date_form& form) {
    cursor rest = text;
    form = date_form::month_by_name;
    auto date = read_date_with_month_name(rest);
    if (!date) {
        form = date_form::iso_8601;
        date = read_iso_date(rest = text);
    }
    if (date) text = rest;
    return date;
}

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar
// (month 1 to 12): days_from_civil of Howard Hinnant's "chrono-Compatible
// Low-Level Date Algorithms", integer arithmetic only.
constexpr std::int32_t days_from_civil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int year_of_era = year - era * 400;
    const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

constexpr int last_day_of_month(int year, int month) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

constexpr std::ptrdiff_t date_field_width = 13;
constexpr std::int64_t seconds_per_day = 86400;

// Writes the last `count` digits of `value`, leading zeros included, two at a time.
char* put_digits(char* out, std::uint32_t value, std::size_t count) {
    constexpr std::string_view pairs =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* digit = out + count;
    for (; digit - out >= 2; value /= 100) {
        digit -= 2;
        std::copy_n(pairs.data() + 2 * std::size_t{value % 100}, 2, digit);
    }
    if (digit != out) *out = static_cast<char>('0' + value % 10);
    return out + count;
}

// A day number of fewer than five digits stands right-aligned in the field.
char* align_date_field(char* out, char* end) {
    if (end - out < date_field_width) {
        std::copy_backward(out, end, out + date_field_width);
        std::fill(out, out + (date_field_width - (end - out)), ' ');
        end = out + date_field_width;
    }
    return end;
}

}  // namespace

std::optional<stamp_time> decode_usual_shape(std::string_view text) {
    constexpr std::size_t short_shape = 19;  // with a one-digit hour
    if (text.size() < short_shape) return std::nullopt;
    const auto digit = [&text](std::size_t at) { return is_digit(text[at]); };
    const auto value = [&text](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const std::size_t hour_digits = text[11] == ':' ? 1 : 2;
    const std::size_t at_minutes = 10 + hour_digits;  // the colon before them
    const std::size_t end = short_shape + hour_digits - 1;
    if (text.size() < end || !digit(0) || !digit(1) || text[2] != '-' || text[6] != '-' || !digit(7) || !digit(8) ||
        text[9] != ' ' || !digit(10) || (hour_digits == 2 && !digit(11)) || text[at_minutes] != ':' ||
        !digit(at_minutes + 1) || !digit(at_minutes + 2) || text[at_minutes + 3] != ':' || !digit(at_minutes + 4) ||
        !digit(at_minutes + 5) || ((text[end - 1] | case_bit) != 'm')) {
        return std::nullopt;
    }
    const char half_letter = static_cast<char>(text[end - 2] | case_bit);
    if ((half_letter != 'a' && half_letter != 'p') || (text.size() > end && !is_blank(text[end]) && text[end] != '\r'))
        return std::nullopt;
    const int month = month_of(text.data() + 3);
    if (month < 0) return std::nullopt;
    const int hour = hour_digits == 1 ? text[10] - '0' : value(10);
    return stamp_time{two_digit_year(value(7)),
                      month,
                      value(0),
                      twenty_four_hour(hour, half_letter == 'p' ? half_day::pm : half_day::am),
                      value(at_minutes + 1),
                      value(at_minutes + 4)};
}

namespace {

// The three built-in forms, from the start of the field.
std::optional<stamp_time> read_built_in_forms(cursor rest) {
    skip_blanks(rest);
    date_form form{};
    const auto date = read_date(rest, form);
    if (!date) return std::nullopt;
    const auto clock = read_clock(rest);
    if (!clock) return std::nullopt;
    const auto half = read_half_day(rest);
    if (!half) return std::nullopt;
    if (form == date_form::iso_8601) skip_zone(rest);
    if (!at_stamp_end(rest)) return std::nullopt;
    const calendar_date& stated_date = *date;
    const clock_time& stated_clock = *clock;
    return stamp_time{stated_date.year,    stated_date.month,
                      stated_date.day,     twenty_four_hour(stated_clock.hour, *half),
                      stated_clock.minute, stated_clock.second};
}

}  // namespace

std::optional<stamp_time> decode_time_stamp_generally(std::string_view text) {
    return read_padded(text, read_built_in_forms);
}

std::optional<stamp_time> decode_time_stamp(std::string_view text) {
    if (auto time = decode_usual_shape(text)) return time;
    return decode_time_stamp_generally(text);
}

day_serial_value day_serial(const stamp_time& time) {
    // A stamp with every field in range, as nearly all are: its date as it
    // stands, one calendar conversion and no carrying.
    const bool clock_in_range = time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
                                time.second >= 0 && time.second < 60;
    if (clock_in_range && time.month >= 0 && time.month < 12 && time.day >= 1 &&
        time.day <= last_day_of_month(time.year, time.month + 1)) {
        return {days_from_civil(time.year, time.month + 1, time.day) - days_from_civil(1899, 12, 30),
                time.hour * 3600 + time.minute * 60 + time.second};
    }
    // Counting every field as an offset from the first of the month carries
    // second 60, day 0 or hour 24 into the neighbouring minute, month or day.
    using namespace std::chrono;
    constexpr sys_days day_zero = 1899y / December / 30;
    const year_month month_of_stamp = year{time.year} / January + months{time.month};
    const seconds clock = hours{time.hour} + minutes{time.minute} + seconds{time.second};
    const days carried = floor<days>(clock);
    const sys_days date = sys_days{month_of_stamp / 1} + days{time.day - 1} + carried;
    const seconds time_of_day = clock - carried;
    return {static_cast<std::int32_t>((date - day_zero).count()), static_cast<std::int32_t>(time_of_day.count())};
}

char* write_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day) {
    constexpr std::int64_t decimals = 10'000'000;
    // n/86400 in seven decimals, rounded half up: 10^7 n/86400 is 3125 n/27,
    // which is never a whole number and a half, so rounding half up is
    // rounding to the nearest (a test checks every second of the day).
    const auto digits = static_cast<std::uint32_t>((second_of_day * decimals + seconds_per_day / 2) / seconds_per_day);
    // The days of 1927 to 2173 have five digits: the usual case, without to_chars.
    const bool five_digits = day_number >= 10'000 && day_number < 100'000;
    char* end = five_digits ? put_digits(out, static_cast<std::uint32_t>(day_number), 5)
                            : std::to_chars(out, out + 16, day_number).ptr;
    *end++ = '.';
    end = put_digits(end, digits, 7);
    return align_date_field(out, end);
}

}  // namespace tavrik
