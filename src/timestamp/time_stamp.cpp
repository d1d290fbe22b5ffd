#include "timestamp/time_stamp.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>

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
constexpr std::size_t month_at = 3;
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

// Three characters as one number, the first in the lowest byte.
constexpr std::uint32_t packed(char first, char second, char third) {
    return static_cast<unsigned char>(first) | (static_cast<std::uint32_t>(static_cast<unsigned char>(second)) << 8U) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(third)) << 16U);
}

// The months by their abbreviations, in a table of 16 slots: a multiplication
// finds the one slot where three characters can name a month, so that each
// place in the text costs a few operations and no branch. The multiplier is
// one that gives each month a slot of its own, as the check below makes sure.
constexpr std::uint32_t slot_multiplier = 26576;
constexpr std::size_t slot_of(std::uint32_t letters) { return (letters * slot_multiplier) >> 28U; }

struct month_slot {
    std::uint32_t letters = 0;
    int month = -1;
};

constexpr std::array<month_slot, 16> make_month_slots() {
    std::array<month_slot, 16> slots{};
    for (std::size_t index = 0; index < month_names.size(); ++index) {
        const std::string_view name = month_names[index];
        const std::uint32_t letters = packed(name[0], name[1], name[2]);
        slots[slot_of(letters)] = {letters, static_cast<int>(index)};
    }
    return slots;
}
constexpr std::array<month_slot, 16> month_slots = make_month_slots();

constexpr bool every_month_has_its_slot() {
    for (std::size_t index = 0; index < month_names.size(); ++index) {
        const std::string_view name = month_names[index];
        if (month_slots[slot_of(packed(name[0], name[1], name[2]))].month != static_cast<int>(index)) return false;
    }
    return true;
}
static_assert(every_month_has_its_slot());

// The month (0 to 11) that three characters name, or -1.
int month_named(std::string_view three) {
    const std::uint32_t letters = packed(three[0], three[1], three[2]);
    const month_slot& slot = month_slots[slot_of(letters)];
    return slot.letters == letters ? slot.month : -1;
}

// The abbreviation may stand anywhere in the text; when several do, the last
// in calendar order wins.
std::optional<int> find_month(std::string_view text) {
    int month = -1;
    for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
        if (text[at] < 'A' || text[at] > 'Z') continue;  // most characters of a stamp are no letters
        month = std::max(month, month_named(text.substr(at, 3)));
    }
    if (month < 0) return std::nullopt;
    return month;
}

int twenty_four_hour(int hour, std::string_view suffix) {
    if (suffix == "PM" && hour < 12) return hour + 12;
    if (suffix == "AM" && hour == 12) return 0;
    return hour;
}

// A receiver writes its stamps in one of two exact shapes, and a text of
// either shape is read straight from fixed places, eight characters at a time.
// Such a text gives what the general reading gives: its groups are plain
// digits, and the only three characters in it that can name a month are those
// at 3 to 5, since every other run of three holds a digit or a separator.
// In a shape, '9' stands for a digit and '*' for any character.
constexpr std::string_view one_digit_shape = "99-***-99 9:99:99**";
constexpr std::string_view two_digit_shape = "99-***-99 99:99:99**";
constexpr std::size_t word_size = sizeof(std::uint64_t);
static_assert(std::endian::native == std::endian::little, "the patterns put the first character in the lowest byte");

// What one word of a text must hold to have a shape there.
struct word_pattern {
    std::uint64_t digits = 0;      // 0xff in every byte that must be a digit
    std::uint64_t fixed = 0;       // 0xff in every byte that must be a given character
    std::uint64_t characters = 0;  // those characters
};

// The words are read at 0, 8 and, overlapping, at the last eight characters.
constexpr std::array<std::size_t, 3> word_starts(std::size_t length) { return {0, word_size, length - word_size}; }

constexpr std::array<word_pattern, 3> patterns_of(std::string_view shape) {
    std::array<word_pattern, 3> patterns{};
    const auto starts = word_starts(shape.size());
    for (std::size_t word = 0; word < starts.size(); ++word) {
        for (std::size_t byte = 0; byte < word_size; ++byte) {
            const char c = shape[starts[word] + byte];
            const std::uint64_t all = std::uint64_t{0xff} << (8 * byte);
            if (c == '9') {
                patterns[word].digits |= all;
            } else if (c != '*') {
                patterns[word].fixed |= all;
                patterns[word].characters |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * byte);
            }
        }
    }
    return patterns;
}
constexpr auto one_digit_patterns = patterns_of(one_digit_shape);
constexpr auto two_digit_patterns = patterns_of(two_digit_shape);

bool word_matches(std::uint64_t word, const word_pattern& pattern) {
    constexpr std::uint64_t high_nibbles = 0xf0f0f0f0f0f0f0f0U;
    constexpr std::uint64_t threes = 0x3030303030303030U;
    constexpr std::uint64_t sixes = 0x0606060606060606U;
    // A digit is 0x30 to 0x39: high nibble 3, and still 3 after adding 6.
    // Once every high nibble is 3, adding 6 carries into no other byte.
    const std::uint64_t digits = word & pattern.digits;
    return (word & pattern.fixed) == pattern.characters && (digits & high_nibbles) == (threes & pattern.digits) &&
           ((digits + (sixes & pattern.digits)) & high_nibbles) == (threes & pattern.digits);
}

bool has_shape(std::string_view text, const std::array<word_pattern, 3>& patterns) {
    const auto starts = word_starts(text.size());
    for (std::size_t word = 0; word < starts.size(); ++word) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + starts[word], word_size);
        if (!word_matches(bytes, patterns[word])) return false;
    }
    return true;
}

int digit_at(std::string_view text, std::size_t at) { return text[at] - '0'; }
int two_digits_at(std::string_view text, std::size_t at) { return digit_at(text, at) * 10 + digit_at(text, at + 1); }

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
    const bool one_digit = text.size() > hour_at + 1 && text[hour_at + 1] == ':';
    const stamp_layout& layout = one_digit ? one_digit_hour : two_digit_hour;
    if (text.size() < layout.length) return std::nullopt;

    if (text.size() == layout.suffix + 2 && has_shape(text, one_digit ? one_digit_patterns : two_digit_patterns)) {
        const int month = month_named(text.substr(month_at, 3));
        if (month < 0) return std::nullopt;
        std::tm time{};
        time.tm_year = two_digits_at(text, year_at) + 100;
        time.tm_mon = month;
        time.tm_mday = two_digits_at(text, day_at);
        time.tm_hour = twenty_four_hour(one_digit ? digit_at(text, hour_at) : two_digits_at(text, hour_at),
                                        text.substr(layout.suffix, 2));
        time.tm_min = two_digits_at(text, layout.minute);
        time.tm_sec = two_digits_at(text, layout.second);
        return time;
    }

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
    const seconds clock = hours{time.tm_hour} + minutes{time.tm_min} + seconds{time.tm_sec};
    const days carried = floor<days>(clock);
    const sys_days date = sys_days{month_of_stamp / 1} + days{time.tm_mday - 1} + carried;
    const seconds time_of_day = clock - carried;
    constexpr sys_days day_zero = 1899y / December / 30;
    return {static_cast<std::int32_t>((date - day_zero).count()), duration<double, days::period>{time_of_day}.count(),
            static_cast<std::int32_t>(time_of_day.count())};
}

std::string format_date_field(std::int32_t day_number, double fraction) {
    std::array<char, longest_date_field> field{};
    // to_chars is locale-free, so the point is "." in every region.
    char* const whole_end = std::to_chars(field.data(), field.data() + 16, day_number).ptr;
    std::array<char, 16> part{};
    const auto part_end =
        std::to_chars(part.data(), part.data() + part.size(), fraction, std::chars_format::fixed, 7).ptr;
    // Past the "0" before the point: a fraction of n/86400 never rounds up to 1.
    char* const end = std::copy(part.data() + 1, part_end, whole_end);
    return {field.data(), align_date_field(field.data(), end)};
}

char* write_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day) {
    constexpr std::int64_t decimals = 10'000'000;
    // n/86400 in seven decimals, rounded half up: 10^7 n/86400 is 3125 n/27,
    // which is never a whole number and a half, so this rounds as to_chars
    // rounds the fraction itself (a test checks every second of the day).
    const auto digits = static_cast<std::uint32_t>((second_of_day * decimals + seconds_per_day / 2) / seconds_per_day);
    char* end = std::to_chars(out, out + 16, day_number).ptr;
    *end++ = '.';
    end = put_digits(end, digits, 7);
    return align_date_field(out, end);
}

}  // namespace tavrik
