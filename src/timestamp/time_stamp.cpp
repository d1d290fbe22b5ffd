#include "timestamp/time_stamp.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "timestamp/readers.hpp"
#include "timestamp/usual_stamp.hpp"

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
    bool seconds;  // the clock states them
};

// hour:minutes, then optionally :seconds and a fraction of a second.
std::optional<clock_time> read_clock(cursor& text) {
    const auto hour = read_number(text, 1, 2);
    if (!hour || !read_char(text, ':')) return std::nullopt;
    const auto minute = read_number(text, 2, 2);
    if (!minute) return std::nullopt;
    if (!read_char(text, ':')) return clock_time{*hour, *minute, 0, false};
    const auto second = read_number(text, 2, 2);
    if (!second) return std::nullopt;
    skip_fraction(text);
    return clock_time{*hour, *minute, *second, true};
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

constexpr std::ptrdiff_t date_field_width = 13;

// A number below 100,000 in five digits, leading zeros included.
char* put_five_digits(char* out, std::uint32_t value) {
    *out++ = static_cast<char>('0' + value / 10000);
    out = put_two_digits(out, value / 100 % 100);
    return put_two_digits(out, value % 100);
}

// A number below 10,000,000 in seven digits, leading zeros included.
char* put_seven_digits(char* out, std::uint32_t value) {
    const std::uint32_t high = value / 10000;  // the first three
    const std::uint32_t low = value % 10000;
    *out++ = static_cast<char>('0' + high / 100);
    out = put_two_digits(out, high % 100);
    out = put_two_digits(out, low / 100);
    return put_two_digits(out, low % 100);
}

// The fraction second_of_day/86400 in seven decimals, rounded half up: 10^7
// n/86400 is 3125n/27, never a whole number and a half, so rounding half up
// is rounding to the nearest. As (6250n + 27)/54, below 2^30, the division
// is a multiply by ceil(2^36/54) and a shift, exact for every dividend
// below 2^30 (Granlund and Montgomery, "Division by invariant integers
// using multiplication"); a test checks every second of the day.
std::uint32_t seven_decimals(std::int32_t second_of_day) {
    constexpr std::uint64_t reciprocal = ((std::uint64_t{1} << 36U) + 53) / 54;
    const std::uint64_t dividend = std::uint64_t{static_cast<std::uint32_t>(second_of_day)} * 6250 + 27;
    return static_cast<std::uint32_t>((dividend * reciprocal) >> 36U);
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

// A stamp with every field in range, as nearly all are: its date as it
// stands, one calendar conversion and no carrying.
inline bool in_range(const stamp_time& time) {
    const bool clock_in_range = time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
                                time.second >= 0 && time.second < 60;
    const bool year_in_range = time.year >= 1 && time.year <= 9999;
    return clock_in_range && year_in_range && time.month >= 0 && time.month < 12 && time.day >= 1 &&
           (time.day <= 28 || time.day <= last_day_of_month(time.year, time.month + 1));
}

day_serial_value serial_in_range(const stamp_time& time) {
    constexpr std::uint32_t first_day = days_from_march_of_year_minus_4000(1899, 12, 30);
    return {
        static_cast<std::int32_t>(days_from_march_of_year_minus_4000(time.year, time.month + 1, time.day) - first_day),
        time.hour * 3600 + time.minute * 60 + time.second, false, time.offset};
}

// The usual stamp as the time it states.
constexpr auto usual_stamp_time = [](int year, int month, int day, int hour, int minute, int second) {
    return stamp_reading{stamp_time{two_digit_year(year), month, day, hour, minute, second}};
};

}  // namespace

stamp_reading decode_usual_shape(std::string_view text) {
    return usual_stamp::read_usual_shape(text, usual_stamp_time);
}

namespace {

// The three built-in forms, from the start of the field.
stamp_reading read_built_in_forms(cursor rest) {
    skip_blanks(rest);
    date_form form{};
    const auto date = read_date(rest, form);
    if (!date) return std::nullopt;
    const auto clock = read_clock(rest);
    if (!clock) return std::nullopt;
    const auto half = read_half_day(rest);
    if (!half) return std::nullopt;
    std::int32_t offset = no_stated_offset;
    if (form == date_form::iso_8601 && read_zone(rest, offset) == zone_designator::unreadable) return std::nullopt;
    if (!at_stamp_end(rest)) return std::nullopt;
    const calendar_date& stated_date = *date;
    const clock_time& stated_clock = *clock;
    const std::string_view after{rest.at, static_cast<std::size_t>(rest.end - rest.at)};
    if (puts_in_doubt(after, {true, stated_clock.seconds, stated_clock.hour, *half})) return stamp_reading::doubtful();
    offset = offset_after(after, offset);
    return stamp_time{
        stated_date.year,    stated_date.month,   stated_date.day, twenty_four_hour(stated_clock.hour, *half),
        stated_clock.minute, stated_clock.second, offset};
}

}  // namespace

stamp_reading decode_time_stamp_generally(std::string_view text) { return read_padded(text, read_built_in_forms); }

stamp_reading decode_time_stamp(std::string_view text) {
    if (auto time = decode_usual_shape(text)) return time;
    return decode_time_stamp_generally(text);
}

// The day a day serial counts from.
constexpr std::chrono::sys_days day_zero = std::chrono::year{1899} / std::chrono::December / 30;

day_serial_value day_serial(const stamp_time& time) {
    if (in_range(time)) return serial_in_range(time);
    // Counting every field as an offset from the first of the month carries
    // second 60, day 0 or hour 24 into the neighbouring minute, month or day.
    using namespace std::chrono;
    const year_month month_of_stamp = year{time.year} / January + months{time.month};
    const seconds clock = hours{time.hour} + minutes{time.minute} + seconds{time.second};
    const days whole_days = floor<days>(clock);
    const sys_days date = sys_days{month_of_stamp / 1} + days{time.day - 1} + whole_days;
    const seconds time_of_day = clock - whole_days;
    return {static_cast<std::int32_t>((date - day_zero).count()), static_cast<std::int32_t>(time_of_day.count()), true,
            time.offset};
}

stamp_time moment_of(const day_serial_value& serial) {
    using namespace std::chrono;
    const year_month_day date{day_zero + days{serial.day_number}};
    const std::int32_t second = serial.second_of_day;
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())) - 1,
            static_cast<int>(static_cast<unsigned>(date.day())),
            second / 3600,
            second / 60 % 60,
            second % 60};
}

serial_reading serial_of(const stamp_reading& time) {
    if (!time) return serial_reading::without_value(time);
    return day_serial(*time);
}

// Out of the line loop, which stamp_serial writes its short way into.
[[gnu::noinline]] serial_reading general_stamp_serial(std::string_view text) {
    return serial_of(decode_time_stamp_generally(text));
}

namespace {
// Any day number: to_chars, and the field right-aligned.
[[gnu::noinline]] char* write_any_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day) {
    char* end = std::to_chars(out, out + 16, day_number).ptr;
    *end++ = '.';
    end = put_seven_digits(end, seven_decimals(second_of_day));
    return align_date_field(out, end);
}
}  // namespace

char* write_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day) {
    // The days of 1927 to 2173 have five digits and fill the field: the
    // usual case, kept apart from the others so that it needs no call.
    if (day_number < 10'000 || day_number >= 100'000) return write_any_date_field(out, day_number, second_of_day);
    out = put_five_digits(out, static_cast<std::uint32_t>(day_number));
    *out++ = '.';
    return put_seven_digits(out, seven_decimals(second_of_day));
}

}  // namespace tavrik
