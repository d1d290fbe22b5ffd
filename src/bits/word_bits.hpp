#pragma once

// Eight bytes looked at together, as one 64-bit word whose lowest byte is the
// first: the marking of commas and line feeds turns byte flags into bits with
// this, and the usual time stamp is checked a word at a time.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavrik::word_bits {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

// The top bit of each of the eight bytes, as bits 0 to 7: the bit of byte i,
// bit 8i + 7, times 2^(7(7 - i)) lands on bit 56 + i, and no two products
// meet or carry. A multiply-gather in the manner of the SWAR methods of
// Hacker's Delight (Warren).
constexpr unsigned top_bits(std::uint64_t bytes) {
    constexpr std::uint64_t high_bits = 0x8080808080808080U;
    constexpr std::uint64_t gather = 0x0002040810204081U;
    return static_cast<unsigned>(((bytes & high_bits) * gather) >> 56U);
}

// The eight bytes from `at`.
inline std::uint64_t load(const char* at) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

constexpr std::uint64_t every_byte(unsigned char byte) { return 0x0101010101010101U * byte; }

// Whether each byte of `bytes` under `digits` (0xff or 0 in each byte) is an
// ASCII digit, 0x30 to 0x39: its high half is 3 and stays 3 when 6 is added.
// A byte outside 0x30 to 0x3f fails the first test; adding 6 to the others
// carries into no neighbour. The SWAR digit test of fast_float (Lemire).
constexpr bool all_digits(std::uint64_t bytes, std::uint64_t digits) {
    const std::uint64_t kept = bytes & digits;
    const std::uint64_t high_halves = every_byte(0xf0) & digits;
    const std::uint64_t threes = every_byte(0x30) & digits;
    return ((kept & high_halves) == threes) & (((kept + (every_byte(6) & digits)) & high_halves) == threes);
}

// Eight bytes as a shape to match, such as "99-___-9": '9' stands for a
// digit, '_' for any byte, and every other character for itself.
struct shape {
    std::uint64_t digits = 0;      // 0xff in each byte of a digit
    std::uint64_t fixed = 0;       // 0xff in each byte of a character of its own
    std::uint64_t characters = 0;  // those characters in their bytes
};

constexpr shape shape_of(std::string_view text) {
    shape made;
    for (unsigned byte = 0; byte < 8 && byte < text.size(); ++byte) {
        const std::uint64_t place = std::uint64_t{0xff} << (8 * byte);
        if (text[byte] == '9') {
            made.digits |= place;
        } else if (text[byte] != '_') {
            made.fixed |= place;
            made.characters |= std::uint64_t{static_cast<unsigned char>(text[byte])} << (8 * byte);
        }
    }
    return made;
}

constexpr bool matches(std::uint64_t bytes, const shape& wanted) {
    return all_digits(bytes, wanted.digits) & ((bytes & wanted.fixed) == wanted.characters);
}

}  // namespace tavrik::word_bits
