#pragma once

// Eight bytes looked at together, as one 64-bit word whose lowest byte is the
// first: the comma scan of a record finds its commas with these without
// stopping at each byte.

#include <bit>
#include <cstdint>

namespace tavrik::word_bits {

static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");

inline constexpr std::uint64_t each_byte = 0x0101010101010101U;
inline constexpr std::uint64_t high_bits = 0x8080808080808080U;

// 0x80 in every byte of `bytes` that is not zero, 0 in every other; exact.
// The zero-byte test of Hacker's Delight (Warren, section 6-1).
constexpr std::uint64_t nonzero_bytes(std::uint64_t bytes) {
    return (((bytes & ~high_bits) + ~high_bits) | bytes) & high_bits;
}

// 1 in every byte of `bytes` that is a comma, 0 in every other: the word
// xor-ed with commas is zero exactly there.
constexpr std::uint64_t commas_in(std::uint64_t bytes) {
    return (nonzero_bytes(bytes ^ (each_byte * ',')) ^ high_bits) >> 7U;
}

// For a word of 0s and 1s in its bytes: in every byte, the sum of it and all
// bytes before it; the top byte holds them all. The multiplication that sums
// bytes in population counts (Hacker's Delight, section 5-1).
constexpr std::uint64_t running_counts(std::uint64_t ones) { return ones * each_byte; }

// The first byte of running counts (each at most 8) that has reached `count`,
// 1 to 8, or 8 when none has: one subtraction with a guard bit in every byte,
// so that no byte borrows from the next (the same source, section 6-1).
constexpr unsigned first_reaching(std::uint64_t counts, std::uint64_t count) {
    const std::uint64_t reached = ((counts | high_bits) - count * each_byte) & high_bits;
    return static_cast<unsigned>(std::countr_zero(reached)) / 8;
}

}  // namespace tavrik::word_bits
