#include "waypoint/record.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "timestamp/time_stamp.hpp"
#include "word_bits.hpp"

namespace tavrik {
namespace {

// Commas stand a few bytes apart, so the scan takes eight bytes at a time
// rather than stopping at each comma.
constexpr std::size_t word_size = sizeof(std::uint64_t);

// Eight bytes of `text` from `at`, the first in the lowest byte. Past the end
// of the text the bytes are zero: the last word of a text of eight bytes or
// more is read ending at its end and shifted down, shorter texts byte by byte.
std::uint64_t word_at(std::string_view text, std::size_t at) {
    std::uint64_t bytes = 0;
    if (at + word_size <= text.size()) {
        std::memcpy(&bytes, text.data() + at, word_size);
    } else if (text.size() >= word_size) {
        std::memcpy(&bytes, text.data() + text.size() - word_size, word_size);
        bytes >>= 8 * (at + word_size - text.size());
    } else {
        for (std::size_t byte = 0; at + byte < text.size(); ++byte) {
            bytes |= std::uint64_t{static_cast<unsigned char>(text[at + byte])} << (8 * byte);
        }
    }
    return bytes;
}

// Where the commas numbered `numbers` (from 1, ascending) stand in `text`,
// found in one forward scan; false when it has fewer.
template <std::size_t count>
bool find_commas(std::string_view text, const std::array<std::size_t, count>& numbers,
                 std::array<std::size_t, count>& places) {
    std::size_t wanted = 0;
    std::size_t seen = 0;  // commas before the word at `at`
    for (std::size_t at = 0; at < text.size(); at += word_size) {
        const std::uint64_t so_far = word_bits::running_counts(word_bits::commas_in(word_at(text, at)));
        const std::size_t in_word = so_far >> 56U;
        while (seen + in_word >= numbers[wanted]) {
            places[wanted] = at + word_bits::first_reaching(so_far, numbers[wanted] - seen);
            if (++wanted == count) return true;
        }
        seen += in_word;
    }
    return false;
}

// The places in a record, or in its part from the date field on, that its
// rewriting needs.
struct record_places {
    std::size_t date_start;   // the first character of the date field
    std::size_t date_end;     // the comma that closes it
    std::size_t stamp_start;  // the first character of the time-stamp field
};

std::optional<rewritten_record> rewrite_at(std::string_view text, const record_places& places) {
    const auto time = decode_time_stamp(time_stamp_text(text.substr(places.stamp_start)));
    if (!time) return std::nullopt;
    const day_serial_value serial = day_serial(*time);
    return rewritten_record{text.substr(0, places.date_start), serial.day_number, serial.second_of_day,
                            text.substr(places.date_end)};
}

// From the date field on, the date field is field 1 and the stamp field 7.
constexpr std::array<std::size_t, 2> commas_from_date_field{1, time_stamp_field - date_field};

}  // namespace

char* write_record(char* out, const rewritten_record& record) {
    out = std::copy(record.before_date.begin(), record.before_date.end(), out);
    out = write_date_field(out, record.day_number, record.second_of_day);
    return std::copy(record.after_date.begin(), record.after_date.end(), out);
}

std::size_t after_commas(std::string_view text, std::size_t count) {
    if (count == 0) return 0;
    std::array<std::size_t, 1> place{};
    return find_commas(text, std::array{count}, place) ? place[0] + 1 : std::string_view::npos;
}

std::string_view time_stamp_text(std::string_view field) {
    field = field.substr(0, longest_time_stamp);
    return field.substr(0, field.find(','));
}

std::optional<rewritten_record> rewrite_record(std::string_view line) {
    std::array<std::size_t, 3> commas{};
    if (!find_commas(line, std::array{date_field - 1, date_field, time_stamp_field - 1}, commas)) return std::nullopt;
    return rewrite_at(line, {commas[0] + 1, commas[1], commas[2] + 1});
}

std::optional<rewritten_record> rewrite_from_date_field(std::string_view text) {
    std::array<std::size_t, 2> commas{};
    if (!find_commas(text, commas_from_date_field, commas)) return std::nullopt;
    return rewrite_at(text, {0, commas[0], commas[1] + 1});
}

bool holds_whole_time_stamp(std::string_view text) {
    std::array<std::size_t, 2> commas{};
    if (!find_commas(text, commas_from_date_field, commas)) return false;
    const std::string_view stamp = time_stamp_text(text.substr(commas[1] + 1));
    // Whole once it is as long as it may be, or a comma closes it before the cut.
    return stamp.size() == longest_time_stamp || stamp.data() + stamp.size() < text.data() + text.size();
}

}  // namespace tavrik
