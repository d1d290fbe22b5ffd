#include "timestamp/time_stamp.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>

namespace tavrik {
namespace {

// The text is read from a copy followed by NULs. No stamp has a NUL in it, so
// no reader moves past one, and a reader may look a few characters ahead
// without testing for the end; only at_stamp_end tells the end of the text
// from a NUL in it.
constexpr std::size_t lookahead = 8;
using padded_text = std::array<char, longest_time_stamp + lookahead>;

// Up to 32 bytes copied without a call: two copies of 16 or of 8 bytes that
// overlap as far as needed, the way memcpy routines such as glibc's copy
// short texts.
void copy_short(char* to, std::string_view from) {
    const std::size_t size = from.size();
    if (size >= 16) {
        std::memcpy(to, from.data(), 16);
        std::memcpy(to + size - 16, from.data() + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(to, from.data(), 8);
        std::memcpy(to + size - 8, from.data() + size - 8, 8);
    } else {
        std::copy(from.begin(), from.end(), to);
    }
}

// The part of the padded text not yet read. Each reader takes what it reads,
// moving the cursor past it. Where it finds nothing of its own it returns
// nothing; where the cursor then stands does not matter, since the stamp as
// a whole is refused.
struct cursor {
    const char* at;
    const char* end;
};

char peek(const cursor& text, std::size_t ahead = 0) { return text.at[ahead]; }

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Setting bit 5 makes a letter lower case, and maps only the two cases of a
// letter onto its lower case.
constexpr char case_bit = 0x20;

// What may follow a stamp: the end of the text, a space, a tab, or the CR of
// a line that ends in CR CR LF.
bool at_stamp_end(const cursor& text) { return text.at == text.end || is_blank(*text.at) || *text.at == '\r'; }

std::size_t skip_blanks(cursor& text) {
    const char* const start = text.at;
    while (is_blank(peek(text))) ++text.at;
    return static_cast<std::size_t>(text.at - start);
}

bool read_char(cursor& text, char wanted) {
    if (peek(text) != wanted) return false;
    ++text.at;
    return true;
}

// A letter in either case; `wanted` is lower case.
bool read_letter(cursor& text, char wanted) {
    if ((peek(text) | case_bit) != wanted) return false;
    ++text.at;
    return true;
}

std::size_t count_digits(const cursor& text) {
    std::size_t count = 0;
    while (is_digit(peek(text, count))) ++count;
    return count;
}

// A number of `fewest` to `most` digits with no further digit after it: a
// day of three digits is no day.
std::optional<int> read_number(cursor& text, std::size_t fewest, std::size_t most) {
    int value = 0;
    std::size_t count = 0;
    for (; is_digit(peek(text, count)); ++count) {
        if (count == most) return std::nullopt;
        value = value * 10 + (text.at[count] - '0');
    }
    if (count < fewest) return std::nullopt;
    text.at += count;
    return value;
}

// Three characters as one number, the first in the lowest byte, so that a
// name is compared at once.
constexpr std::uint32_t packed(char first, char second, char third) {
    return static_cast<unsigned char>(first) | (std::uint32_t{static_cast<unsigned char>(second)} << 8U) |
           (std::uint32_t{static_cast<unsigned char>(third)} << 16U);
}

// The names match in any case, and nothing else does (see case_bit).
constexpr std::uint32_t lower_case_letters = packed(case_bit, case_bit, case_bit);

constexpr std::array<std::uint32_t, 12> pack_month_names() {
    std::array<std::uint32_t, 12> names{};
    for (std::size_t month = 0; month < names.size(); ++month) {
        const std::string_view name = month_names[month];
        names[month] = packed(name[0], name[1], name[2]) | lower_case_letters;
    }
    return names;
}
constexpr std::array<std::uint32_t, 12> packed_month_names = pack_month_names();

// JAN to DEC in any case, as 0 to 11.
std::optional<int> read_month_name(cursor& text) {
    const std::uint32_t letters = packed(text.at[0], text.at[1], text.at[2]) | lower_case_letters;
    const auto named = std::find(packed_month_names.begin(), packed_month_names.end(), letters);
    if (named == packed_month_names.end()) return std::nullopt;
    text.at += 3;
    return static_cast<int>(named - packed_month_names.begin());
}

// Two digits, 01 to 12, as 0 to 11.
std::optional<int> read_month_number(cursor& text) {
    const auto month = read_number(text, 2, 2);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    return *month - 1;
}

// Between day, month and year: "-", "/", "." or a run of spaces and tabs.
bool read_date_separator(cursor& text) {
    const char separator = peek(text);
    if (separator == '-' || separator == '/' || separator == '.') {
        ++text.at;
        return true;
    }
    return skip_blanks(text) > 0;
}

// Years of four digits are 1900 to 2099.
std::optional<int> four_digit_year(int year) {
    if (year < 1900 || year > 2099) return std::nullopt;
    return year;
}

// Four digits, or two read as POSIX strptime reads %y: 69 to 99 are 1969 to
// 1999, 00 to 68 are 2000 to 2068.
std::optional<int> read_year(cursor& text) {
    const char* const start = text.at;
    const auto year = read_number(text, 2, 4);
    if (!year) return std::nullopt;
    const auto digits = text.at - start;
    if (digits == 2) return *year + (*year < 69 ? 2000 : 1900);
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

// hour:minutes, then optionally :seconds and a fraction of a second, which is
// dropped: the date field holds whole seconds, as receivers stamp them.
std::optional<clock_time> read_clock(cursor& text) {
    const auto hour = read_number(text, 1, 2);
    if (!hour || !read_char(text, ':')) return std::nullopt;
    const auto minute = read_number(text, 2, 2);
    if (!minute) return std::nullopt;
    if (!read_char(text, ':')) return clock_time{*hour, *minute, 0};
    const auto second = read_number(text, 2, 2);
    if (!second) return std::nullopt;
    if (peek(text) == '.' && is_digit(peek(text, 1))) {
        ++text.at;
        text.at += count_digits(text);
    }
    return clock_time{*hour, *minute, *second};
}

enum class half_day { none, am, pm };

// AM, PM, A.M. or P.M., right after the clock or after spaces or tabs. Nothing
// when the text goes on with what is no suffix but could be taken for one:
// A or P, then an optional "." and an M (PMX, AMSTERDAM, A.M without its
// last point), or a lone A or P. Half-read, it would put the date twelve
// hours off.
std::optional<half_day> read_half_day(cursor& text) {
    cursor rest = text;
    skip_blanks(rest);
    const half_day meant = read_letter(rest, 'a')   ? half_day::am
                           : read_letter(rest, 'p') ? half_day::pm
                                                    : half_day::none;
    if (meant == half_day::none) return half_day::none;
    const bool dotted = read_char(rest, '.');
    if (read_letter(rest, 'm') && (!dotted || read_char(rest, '.'))) {
        text = rest;
        return meant;
    }
    if (dotted || at_stamp_end(rest)) return std::nullopt;
    return half_day::none;  // a word that only begins with A or P, such as "Alpine"
}

// The twelve-hour rule: PM adds 12 to an hour below 12, AM makes 12 o'clock 0;
// a clock without a suffix is taken as written.
int twenty_four_hour(int hour, half_day half) {
    if (half == half_day::pm && hour < 12) return hour + 12;
    if (half == half_day::am && hour == 12) return 0;
    return hour;
}

// An ISO 8601 zone designator: Z, or an offset such as +02:00, +0200 or +02.
// It is passed over and not applied: the date field holds the stamp's own
// date and clock time, whatever zone it was written in.
void skip_zone(cursor& text) {
    if (read_letter(text, 'z')) return;
    cursor rest = text;
    if (!read_char(rest, '+') && !read_char(rest, '-')) return;
    const std::size_t digits = count_digits(rest);
    if (digits != 2 && digits != 4) return;
    rest.at += digits;
    if (digits == 2 && peek(rest) == ':' && is_digit(peek(rest, 1)) && is_digit(peek(rest, 2)) &&
        !is_digit(peek(rest, 3))) {
        rest.at += 3;
    }
    text = rest;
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
    const auto month = read_month_number(text);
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

std::optional<std::tm> decode_time_stamp(std::string_view text) {
    // Every way out returns this one object, so that it is built in place.
    std::optional<std::tm> time;
    text = text.substr(0, longest_time_stamp);
    padded_text copy{};
    copy_short(copy.data(), text);
    cursor rest{copy.data(), copy.data() + text.size()};
    skip_blanks(rest);
    date_form form{};
    const auto date = read_date(rest, form);
    if (!date) return time;
    const auto clock = read_clock(rest);
    if (!clock) return time;
    const auto half = read_half_day(rest);
    if (!half) return time;
    if (form == date_form::iso_8601) skip_zone(rest);
    if (!at_stamp_end(rest)) return time;
    const calendar_date& stated_date = *date;
    const clock_time& stated_clock = *clock;
    time.emplace();
    time->tm_year = stated_date.year - 1900;
    time->tm_mon = stated_date.month;
    time->tm_mday = stated_date.day;
    time->tm_hour = twenty_four_hour(stated_clock.hour, *half);
    time->tm_min = stated_clock.minute;
    time->tm_sec = stated_clock.second;
    return time;
}

day_serial_value day_serial(const std::tm& time) {
    using namespace std::chrono;
    constexpr sys_days day_zero = 1899y / December / 30;
    const year stamp_year{time.tm_year + 1900};
    // A stamp with every field in range, as nearly all are: its date as it
    // stands, one calendar conversion and no carrying.
    const bool clock_in_range = time.tm_hour >= 0 && time.tm_hour < 24 && time.tm_min >= 0 && time.tm_min < 60 &&
                                time.tm_sec >= 0 && time.tm_sec < 60;
    if (clock_in_range && time.tm_mon >= 0 && time.tm_mon < 12 && time.tm_mday >= 1) {
        const year_month_day date{stamp_year, month{static_cast<unsigned>(time.tm_mon + 1)},
                                  day{static_cast<unsigned>(time.tm_mday)}};
        if (date.ok()) {
            return {static_cast<std::int32_t>((sys_days{date} - day_zero).count()),
                    time.tm_hour * 3600 + time.tm_min * 60 + time.tm_sec};
        }
    }
    // Counting every field as an offset from the first of the month carries
    // second 60, day 0 or hour 24 into the neighbouring minute, month or day.
    const year_month month_of_stamp = stamp_year / January + months{time.tm_mon};
    const seconds clock = hours{time.tm_hour} + minutes{time.tm_min} + seconds{time.tm_sec};
    const days carried = floor<days>(clock);
    const sys_days date = sys_days{month_of_stamp / 1} + days{time.tm_mday - 1} + carried;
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
