#pragma once

// The small readers that time stamps are read with, each taking one part of a
// stamp (a number, a month name, a half-day suffix, a zone) from the front of
// a text, or nothing when it is not there. The built-in forms and the forms a
// user names are both put together from them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bits/ascii.hpp"
#include "timestamp/calendar.hpp"
#include "timestamp/zones.hpp"

namespace tavrik::stamp_readers {

// The text is read from a copy followed by NULs. No stamp has a NUL in it, so
// no reader moves past one, and a reader may look a few characters ahead
// without testing for the end; only at_stamp_end tells the end of the text
// from a NUL in it.
inline constexpr std::size_t lookahead = 8;

// Up to 32 bytes copied without a call: two copies of 16 or of 8 bytes that
// overlap as far as needed, the way memcpy routines such as glibc's copy
// short texts.
inline constexpr std::size_t longest_short_copy = 32;
inline void copy_short(char* to, std::string_view from) {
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

// Reads the whole of a field with `read`, which takes a cursor over a copy
// of it followed by NULs: a stamp may be padded with blanks or carry a long
// fraction, and its end is only known where the field ends. Fields as
// receivers write them fit the small copy, which costs no allocation.
template <class reader>
auto read_padded(std::string_view text, reader read) {
    if (text.size() <= longest_short_copy) {
        std::array<char, longest_short_copy + lookahead> copy{};
        copy_short(copy.data(), text);
        return read(cursor{copy.data(), copy.data() + text.size()});
    }
    std::string copy{text};
    copy.append(lookahead, '\0');
    return read(cursor{copy.data(), copy.data() + text.size()});
}

inline char peek(const cursor& text, std::size_t ahead = 0) { return text.at[ahead]; }

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Setting bit 5 makes a letter lower case, and maps only the two cases of a
// letter onto its lower case.
inline constexpr char case_bit = 0x20;

// What may follow a stamp: the end of the text, a space, a tab, or the CR of
// a line that ends in CR CR LF.
inline bool at_stamp_end(const cursor& text) { return text.at == text.end || is_blank(*text.at) || *text.at == '\r'; }

inline std::size_t skip_blanks(cursor& text) {
    const char* const start = text.at;
    while (is_blank(peek(text))) ++text.at;
    return static_cast<std::size_t>(text.at - start);
}

inline bool read_char(cursor& text, char wanted) {
    if (peek(text) != wanted) return false;
    ++text.at;
    return true;
}

// A letter in either case; `wanted` is lower case.
inline bool read_letter(cursor& text, char wanted) {
    if ((peek(text) | case_bit) != wanted) return false;
    ++text.at;
    return true;
}

inline std::size_t count_digits(const cursor& text) {
    std::size_t count = 0;
    while (is_digit(peek(text, count))) ++count;
    return count;
}

// Whether a number may stand right before another digit. In the built-in
// forms it may not: a day of three digits is no day. In a form such as
// %Y%m%d the numbers follow each other, and each takes what it may.
enum class digits_after { refused, allowed };

// A number of `fewest` to `most` digits.
inline std::optional<int> read_number(cursor& text, std::size_t fewest, std::size_t most,
                                      digits_after after = digits_after::refused) {
    int value = 0;
    std::size_t count = 0;
    for (; is_digit(peek(text, count)); ++count) {
        if (count == most) {
            if (after == digits_after::allowed) break;
            return std::nullopt;
        }
        value = value * 10 + (text.at[count] - '0');
    }
    if (count < fewest) return std::nullopt;
    text.at += count;
    return value;
}

// "+" as 1, "-" as -1; 0 where neither stands.
inline int read_sign(cursor& text) {
    if (read_char(text, '+')) return 1;
    if (read_char(text, '-')) return -1;
    return 0;
}

// H[:MM[:SS]] in seconds: hours of one to `hour_digits` digits, then, after
// each colon, minutes and seconds of `fewest_part_digits` to two digits, 00
// to 59; no digit may follow any of them. The shift and the zones' rules
// are read with it.
struct clock_limits {
    std::size_t hour_digits;
    std::size_t fewest_part_digits;
};
inline std::optional<std::int64_t> read_hours_clock(cursor& text, clock_limits limits) {
    const auto hours = read_number(text, 1, limits.hour_digits);
    if (!hours) return std::nullopt;
    std::int64_t seconds = std::int64_t{*hours} * 3600;
    for (const std::int64_t unit : {60, 1}) {
        if (!read_char(text, ':')) break;
        const auto part = read_number(text, limits.fewest_part_digits, 2);
        if (!part || *part > 59) return std::nullopt;
        seconds += *part * unit;
    }
    return seconds;
}

// Three characters as one number, the first in the lowest byte, so that a
// name is compared at once.
constexpr std::uint32_t packed(char first, char second, char third) {
    return static_cast<unsigned char>(first) | (std::uint32_t{static_cast<unsigned char>(second)} << 8U) |
           (std::uint32_t{static_cast<unsigned char>(third)} << 16U);
}

// The names match in any case, and nothing else does (see case_bit).
inline constexpr std::uint32_t lower_case_letters = packed(case_bit, case_bit, case_bit);

constexpr std::array<std::uint32_t, 12> pack_month_names() {
    std::array<std::uint32_t, 12> names{};
    for (std::size_t month = 0; month < names.size(); ++month) {
        const std::string_view name = month_names[month];
        names[month] = packed(name[0], name[1], name[2]) | lower_case_letters;
    }
    return names;
}
inline constexpr std::array<std::uint32_t, 12> packed_month_names = pack_month_names();

// A name's place in a table of 16: its top four bits once multiplied by a
// number that gives the twelve names twelve places (found by trying).
constexpr std::uint32_t month_slot(std::uint32_t name) { return (name * 26596U) >> 28U; }

// The month in each place, 0 to 11; 12 in the places of no month.
constexpr std::array<std::uint8_t, 16> month_slots() {
    std::array<std::uint8_t, 16> slots{};
    for (auto& slot : slots) slot = 12;
    for (std::size_t month = 0; month < packed_month_names.size(); ++month) {
        slots[month_slot(packed_month_names[month])] = static_cast<std::uint8_t>(month);
    }
    return slots;
}
inline constexpr std::array<std::uint8_t, 16> months_by_slot = month_slots();

constexpr bool every_month_in_a_place_of_its_own() {
    for (std::size_t month = 0; month < packed_month_names.size(); ++month) {
        if (months_by_slot[month_slot(packed_month_names[month])] != month) return false;
    }
    return true;
}
static_assert(every_month_in_a_place_of_its_own());

// The month of three letters, JAN to DEC in any case, as 0 to 11; -1 for
// any other three characters.
inline int month_of(const char* letters) {
    const std::uint32_t name = packed(letters[0], letters[1], letters[2]) | lower_case_letters;
    const std::size_t month = months_by_slot[month_slot(name)];
    return month < packed_month_names.size() && packed_month_names[month] == name ? static_cast<int>(month) : -1;
}

// JAN to DEC in any case, as 0 to 11.
inline std::optional<int> read_month_name(cursor& text) {
    const int month = month_of(text.at);
    if (month < 0) return std::nullopt;
    text.at += 3;
    return month;
}

// A month number, 1 to 12, as 0 to 11.
inline std::optional<int> read_month_number(cursor& text, std::size_t fewest,
                                            digits_after after = digits_after::refused) {
    const auto month = read_number(text, fewest, 2, after);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    return *month - 1;
}

// Years of four digits are 1900 to 2099.
inline std::optional<int> four_digit_year(int year) {
    if (year < 1900 || year > 2099) return std::nullopt;
    return year;
}

// Two digits read as POSIX strptime reads %y: 69 to 99 are 1969 to 1999, 00
// to 68 are 2000 to 2068.
constexpr int two_digit_year(int year) { return year + (year < 69 ? 2000 : 1900); }

// Seconds may carry a fraction, which is dropped: the date field holds whole
// seconds, as receivers stamp them.
inline void skip_fraction(cursor& text) {
    if (peek(text) == '.' && is_digit(peek(text, 1))) {
        ++text.at;
        text.at += count_digits(text);
    }
}

enum class half_day { none, am, pm };

// AM, PM, A.M. or P.M., right after the clock or after spaces or tabs. Nothing
// when the text goes on with what is no suffix but could be taken for one:
// A or P, then an optional "." and an M (PMX, AMSTERDAM, A.M without its
// last point), or a lone A or P. Half-read, it would put the date twelve
// hours off.
inline std::optional<half_day> read_half_day(cursor& text) {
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
inline int twenty_four_hour(int hour, half_day half) {
    if (half == half_day::pm && hour < 12) return hour + 12;
    if (half == half_day::am && hour == 12) return 0;
    return hour;
}

// A half-day word that cannot be its clock's own: AM after hours 13 to 23,
// PM after hour 0. Which half was meant is a guess: the stamp is doubtful.
// (24:00 is the end of the day, carried into the next, whatever its word.)
inline bool half_day_contradicts(int hour, half_day half) {
    return (half == half_day::am && hour >= 13 && hour <= 23) || (half == half_day::pm && hour == 0);
}

// What a stamp said of its clock, which the rest of its field is held to.
struct stated_clock {
    bool named = false;    // the stamp has a clock
    bool seconds = false;  // with seconds
    int hour = 0;          // as written, before its half-day word applies
    half_day half = half_day::none;
};

// A word that names a half of the day, or the moment between them.
enum class day_word { other, am, pm, noon, midnight };

inline bool same_letters(std::string_view word, std::string_view lower) {
    return word.size() == lower.size() && std::equal(word.begin(), word.end(), lower.begin(),
                                                     [](char c, char wanted) { return (c | case_bit) == wanted; });
}

inline day_word day_word_of(std::string_view word) {
    if (same_letters(word, "am") || same_letters(word, "a.m")) return day_word::am;
    if (same_letters(word, "pm") || same_letters(word, "p.m")) return day_word::pm;
    if (same_letters(word, "noon")) return day_word::noon;
    if (same_letters(word, "midnight")) return day_word::midnight;
    return day_word::other;
}

// Calls `visit` with each word of `text`, a run of letters held by anything
// else (blanks, punctuation, digits: "(PM)", "-PM", "30PM"), A.M. and P.M.
// taken whole; stops where `visit` returns true, and returns whether it did.
template <class visitor>
bool any_word(std::string_view text, visitor visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_letter(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && is_letter(text[end])) ++end;
        if (end - at == 1 && end + 1 < text.size() && text[end] == '.' && (text[end + 1] | case_bit) == 'm' &&
            (end + 2 == text.size() || !is_letter(text[end + 2]))) {
            end += 2;
        }
        if (visit(text.substr(at, end - at))) return true;
        at = end;
    }
    return false;
}

// Whether a half-day word disagrees with the hour of a clock, 0 to 23:
// noon is 12 o'clock, midnight 0 o'clock.
inline bool disagrees(day_word word, int hour) {
    switch (word) {
        case day_word::am:
            return hour >= 12;
        case day_word::pm:
            return hour < 12;
        case day_word::noon:
            return hour != 12;
        case day_word::midnight:
            return hour != 0;
        case day_word::other:
            return false;
    }
    return false;
}

// Whether a half-day word would change the hour of a clock that has none:
// PM or noon after 0 to 11, AM or midnight after 12.
inline bool would_change(day_word word, int hour) {
    switch (word) {
        case day_word::pm:
        case day_word::noon:
            return hour >= 0 && hour <= 11;
        case day_word::am:
        case day_word::midnight:
            return hour == 12;
        case day_word::other:
            return false;
    }
    return false;
}

// Whether the stamp is in doubt: its own half-day word cannot be its
// hour's (half_day_contradicts), or `rest`, the text of field 11 after it,
// names a part of the moment that the stamp did not read, or one that
// disagrees with what it did. A remark of any other words stays a remark
// ("summit", "I am here" after a PM).
inline bool puts_in_doubt(std::string_view rest, const stated_clock& clock) {
    if (half_day_contradicts(clock.hour, clock.half)) return true;
    if (rest.empty()) return false;
    if (!clock.named) {
        // A date alone, and a time of day after it.
        return std::any_of(rest.begin(), rest.end(), is_digit) ||
               any_word(rest, [](std::string_view word) { return day_word_of(word) != day_word::other; });
    }
    if (!clock.seconds) {
        // Hours and minutes, and one or two digits where the seconds would
        // stand: after blanks, or the CR of a line's stray CR.
        const std::size_t start = std::min(rest.find_first_not_of(" \t\r"), rest.size());
        const auto* const first = rest.begin() + static_cast<std::ptrdiff_t>(start);
        const auto digits = std::find_if_not(first, rest.end(), is_digit) - first;
        if (digits == 1 || digits == 2) return true;
    }
    if (clock.half == half_day::none) {
        return any_word(rest, [&clock](std::string_view word) { return would_change(day_word_of(word), clock.hour); });
    }
    // A stamp with its own half-day word is held only to the word that
    // follows it: a later one is a remark's.
    const int hour = twenty_four_hour(clock.hour, clock.half);
    bool doubtful = false;
    any_word(rest, [&](std::string_view word) {
        doubtful = disagrees(day_word_of(word), hour);
        return true;
    });
    return doubtful;
}

// An ISO 8601 zone designator: Z, or an offset such as +02:00, +0200 or +02,
// within 14 hours of UTC and of fewer than 60 minutes; the date field takes
// it only where the run names a zone (--zone).
enum class zone_designator { none, read, unreadable };
inline zone_designator read_zone(cursor& text, std::int32_t& offset) {
    if (read_letter(text, 'z')) {
        offset = 0;
        return zone_designator::read;
    }
    cursor rest = text;
    int sign = 1;
    if (read_char(rest, '-')) {
        sign = -1;
    } else if (!read_char(rest, '+')) {
        return zone_designator::none;
    }
    const std::size_t digits = count_digits(rest);
    if (digits != 2 && digits != 4) return zone_designator::none;
    const int hours = (peek(rest) - '0') * 10 + (peek(rest, 1) - '0');
    int minutes = digits == 4 ? (peek(rest, 2) - '0') * 10 + (peek(rest, 3) - '0') : 0;
    rest.at += digits;
    if (digits == 2 && peek(rest) == ':' && is_digit(peek(rest, 1)) && is_digit(peek(rest, 2)) &&
        !is_digit(peek(rest, 3))) {
        minutes = (peek(rest, 1) - '0') * 10 + (peek(rest, 2) - '0');
        rest.at += 3;
    }
    text = rest;
    if (minutes >= 60 || hours * 60 + minutes > 14 * 60) return zone_designator::unreadable;
    offset = sign * (hours * 3600 + minutes * 60);
    return zone_designator::read;
}

// Whether a word ends here: the end of the text, or a byte that is no
// letter or digit.
inline bool at_word_end(const cursor& text) {
    const char c = peek(text);
    return text.at == text.end || !(is_digit(c) || is_letter(c));
}

// A name of UTC itself, in any case: UTC, GMT or UT.
inline bool read_utc_name(cursor& text) {
    for (const std::string_view name : {"utc", "gmt", "ut"}) {
        cursor rest = text;
        if (std::all_of(name.begin(), name.end(), [&rest](char letter) { return read_letter(rest, letter); })) {
            text = rest;
            return true;
        }
    }
    return false;
}

// The offset after a name of UTC, as people write it: +2, -5:30, +02:00,
// +0200 (UTC+2 is two hours east). Nothing to read is 0; one it cannot
// read, or beyond 14 hours, is doubtful_offset.
inline std::int32_t read_offset_after_utc(cursor& text) {
    if (peek(text) != '+' && peek(text) != '-') return 0;
    const int sign = peek(text) == '-' ? -1 : 1;
    ++text.at;
    const std::size_t digits = count_digits(text);
    if (digits == 0 || digits == 3 || digits > 4) return doubtful_offset;
    const auto digit = [&text](std::size_t at) { return peek(text, at) - '0'; };
    const int hours = digits == 1 ? digit(0) : digit(0) * 10 + digit(1);
    int minutes = digits == 4 ? digit(2) * 10 + digit(3) : 0;
    text.at += digits;
    if (digits <= 2 && peek(text) == ':') {
        if (!is_digit(peek(text, 1)) || !is_digit(peek(text, 2)) || is_digit(peek(text, 3))) return doubtful_offset;
        minutes = (peek(text, 1) - '0') * 10 + (peek(text, 2) - '0');
        text.at += 3;
    }
    if (minutes >= 60 || hours * 60 + minutes > 14 * 60) return doubtful_offset;
    return sign * (hours * 3600 + minutes * 60);
}

// The offset a stamp states once the first word after it is read, `stated`
// being its own (no_stated_offset for none): that word, where it is an
// offset or a name of UTC (+02:00, +0200, +02, Z, UTC, GMT, UT, UTC+2,
// GMT-5:30), is the stamp's offset, as if written against it; a zone's
// abbreviation (CEST), or an offset that disagrees with the stamp's own,
// puts the zone in doubt (doubtful_offset). Any other word is a remark's.
inline std::int32_t offset_after(std::string_view after, std::int32_t stated) {
    cursor rest{after.data(), after.data() + after.size()};
    while (rest.at != rest.end && (is_blank(*rest.at) || *rest.at == '\r')) ++rest.at;
    if (rest.at == rest.end) return stated;
    std::int32_t offset = 0;
    cursor word = rest;
    bool named = false;
    if (read_utc_name(word) || (read_letter(word, 'z') && at_word_end(word))) {
        offset = read_offset_after_utc(word);
        named = at_word_end(word) || offset == doubtful_offset;
    } else if (peek(word) == '+' || peek(word) == '-') {
        const zone_designator designator = read_zone(word, offset);
        named = designator != zone_designator::none && at_word_end(word);
        if (designator == zone_designator::unreadable) offset = doubtful_offset;
    } else {
        const char* const start = word.at;
        while (word.at != word.end && is_letter(*word.at)) ++word.at;
        const std::string_view letters{start, static_cast<std::size_t>(word.at - start)};
        if (!letters.empty() && at_word_end(word) && is_zone_abbreviation(letters)) return doubtful_offset;
        return stated;
    }
    if (!named) return stated;
    if (offset == doubtful_offset) return doubtful_offset;
    if (stated != no_stated_offset && stated != offset) return doubtful_offset;
    return offset;
}

}  // namespace tavrik::stamp_readers
