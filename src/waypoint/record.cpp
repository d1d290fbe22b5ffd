#include "waypoint/record.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "timestamp/time_stamp.hpp"

namespace tavrik {
namespace {

// Counted from the date field, field 5 of the record, as field 1.
constexpr std::size_t commas_from_date_to_time_stamp = time_stamp_field - date_field;

std::optional<std::string_view> time_stamp_from_date_field(std::string_view text) {
    const std::size_t start = after_commas(text, commas_from_date_to_time_stamp);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view field = text.substr(start, longest_time_stamp);
    return field.substr(0, field.find(','));
}

// Commas stand a few bytes apart, so the scan takes eight bytes at a time
// rather than stopping at each comma.
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
constexpr std::uint64_t each_byte = 0x0101010101010101U;
constexpr std::uint64_t low_seven_bits = 0x7f7f7f7f7f7f7f7fU;

// The high bit of every byte of `bytes` that is a comma, and no other bit.
std::uint64_t comma_bits(std::uint64_t bytes) {
    const std::uint64_t zero_at_commas = bytes ^ (each_byte * ',');
    return ~(((zero_at_commas & low_seven_bits) + low_seven_bits) | zero_at_commas | low_seven_bits);
}

// Within the first eight bytes of `text` (fewer at its end): where it goes on
// after the `count`-th comma, or 0 after taking the commas it has off `count`.
std::size_t after_commas_in_word(std::string_view text, std::size_t& count) {
    std::uint64_t bytes = 0;
    if (text.size() >= sizeof bytes) {
        std::memcpy(&bytes, text.data(), sizeof bytes);
    } else {
        std::memcpy(&bytes, text.data(), text.size());
    }
    std::uint64_t commas = comma_bits(bytes);
    // One per comma in each byte, summed into the top byte.
    const auto found = static_cast<std::size_t>(((commas >> 7U) * each_byte) >> 56U);
    if (found < count) {
        count -= found;
        return 0;
    }
    for (; count > 1; --count) commas &= commas - 1;
    return static_cast<std::size_t>(std::countr_zero(commas)) / 8 + 1;
}

}  // namespace

std::size_t after_commas(std::string_view text, std::size_t count) {
    if (count == 0) return 0;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        if (const std::size_t end = after_commas_in_word(text.substr(at), count); end != 0) return at + end;
    }
    if (at < text.size()) {
        if (const std::size_t end = after_commas_in_word(text.substr(at), count); end != 0) return at + end;
    }
    return std::string_view::npos;
}

std::optional<std::string_view> time_stamp_text(std::string_view line) {
    const std::size_t date_start = after_commas(line, date_field - 1);
    if (date_start == std::string_view::npos) return std::nullopt;
    return time_stamp_from_date_field(line.substr(date_start));
}

std::optional<rewritten_record> rewrite_from_date_field(std::string_view text) {
    const auto stamp = time_stamp_from_date_field(text);
    const auto time = stamp ? decode_time_stamp(*stamp) : std::nullopt;
    if (!time) return std::nullopt;
    const day_serial_value serial = day_serial(*time);
    // Six commas are there, so the date field is closed by a comma of its own.
    return rewritten_record{{}, format_date_field(serial.day_number, serial.fraction), text.substr(text.find(','))};
}

std::optional<rewritten_record> rewrite_record(std::string_view line) {
    const std::size_t date_start = after_commas(line, date_field - 1);
    if (date_start == std::string_view::npos) return std::nullopt;
    auto record = rewrite_from_date_field(line.substr(date_start));
    if (record) record->before_date = line.substr(0, date_start);
    return record;
}

bool holds_whole_time_stamp(std::string_view text) {
    const auto stamp = time_stamp_from_date_field(text);
    // Whole once it is as long as it may be, or a comma closes it before the cut.
    return stamp && (stamp->size() == longest_time_stamp || stamp->data() + stamp->size() < text.data() + text.size());
}

bool convert_record(std::string_view line, std::ostream& output) {
    const auto record = rewrite_record(line);
    if (!record) {
        write_text(output, line);
        return false;
    }
    write_text(output, record->before_date);
    write_text(output, record->date_field);
    write_text(output, record->after_date);
    return true;
}

}  // namespace tavrik
