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

// What a byte of a shape allows: '_' any byte; a digit, a digit from '0' up
// to it ('9' for any digit); any other ASCII character, itself.
struct byte_range {
    unsigned char lowest = 0;
    unsigned char highest = 0;
    bool held = false;  // false: any byte
};

constexpr byte_range range_of(char wanted) {
    if (wanted == '_') return {};
    if (static_cast<unsigned char>(wanted) > 0x7f) throw "a shape is written in ASCII";
    const auto byte = static_cast<unsigned char>(wanted);
    if (wanted >= '0' && wanted <= '9') return {'0', byte, true};
    return {byte, byte, true};
}

// Eight bytes as a shape to match, such as "39-___-9" (range_of): for each
// byte held to a range, what the range test below adds to it.
struct shape {
    std::uint64_t from_lowest = 0;   // 0x80 less the lowest byte allowed
    std::uint64_t past_highest = 0;  // 0x7f less the highest byte allowed
    std::uint64_t held = 0;          // 0x80 in each byte held to a range
};

constexpr shape shape_of(std::string_view text) {
    shape made;
    for (unsigned byte = 0; byte < 8 && byte < text.size(); ++byte) {
        const byte_range range = range_of(text[byte]);
        if (!range.held) continue;
        made.from_lowest |= std::uint64_t{0x80U - range.lowest} << (8 * byte);
        made.past_highest |= std::uint64_t{0x7fU - range.highest} << (8 * byte);
        made.held |= std::uint64_t{0x80} << (8 * byte);
    }
    return made;
}

// Whether each byte held to a range lies in it. A byte's low seven bits
// plus 0x80 less the lowest reach its top bit just when the byte is the
// lowest or more, and plus 0x7f less the highest just when it is above the
// highest; neither sum passes 0xff, so no byte carries into the next. A
// byte whose own top bit is set is no ASCII byte, and fails. The byte-wise
// compares of Bit Twiddling Hacks (Anderson: whether a word has a byte
// less than, or more than, n).
constexpr bool matches(std::uint64_t bytes, const shape& wanted) {
    const std::uint64_t low_bits = bytes & every_byte(0x7f);
    const std::uint64_t at_least_lowest = low_bits + wanted.from_lowest;
    const std::uint64_t above_highest = low_bits + wanted.past_highest;
    return ((~at_least_lowest | above_highest | bytes) & wanted.held) == 0;
}

}  // namespace tavrik::word_bits
