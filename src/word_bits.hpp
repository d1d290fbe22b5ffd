#pragma once

// Eight bytes looked at together, as one 64-bit word whose lowest byte is the
// first: the marking of commas and line feeds turns byte flags into bits with
// this.

#include <bit>
#include <cstdint>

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

}  // namespace tavrik::word_bits
