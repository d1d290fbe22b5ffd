#pragma once

// Sixteen bytes checked against a shape at once, such as the first sixteen
// of the receiver's usual time stamp, "99-___-99 9:59:5": a digit stands for
// a digit from '0' up to it ('9' for any digit), '_' for any byte, every
// other character for itself (word_bits::range_of). With SSE2 on x86-64, a
// few vector instructions; elsewhere two words of eight bytes
// (word_bits.hpp).

#include <array>
#include <cstdint>
#include <string_view>

#include "bits/word_bits.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrik {

struct byte_shape {
    std::uint32_t held = 0;  // bit i: byte i is held to a range
    std::array<char, 16> lowest{};
    std::array<char, 16> highest{};
    word_bits::shape first_half;  // the same for the portable way
    word_bits::shape second_half;
};

constexpr byte_shape byte_shape_of(std::string_view text) {
    byte_shape made;
    for (unsigned byte = 0; byte < 16 && byte < text.size(); ++byte) {
        const word_bits::byte_range range = word_bits::range_of(text[byte]);
        if (!range.held) continue;
        made.held |= 1U << byte;
        made.lowest[byte] = static_cast<char>(range.lowest);
        made.highest[byte] = static_cast<char>(range.highest);
    }
    made.first_half = word_bits::shape_of(text.substr(0, 8));
    made.second_half = word_bits::shape_of(text.substr(8, 8));
    return made;
}

// By the code of every target: two words.
inline bool matches_portably(const char* at, const byte_shape& shape) {
    return word_bits::matches(word_bits::load(at), shape.first_half) &&
           word_bits::matches(word_bits::load(at + 8), shape.second_half);
}

#if defined(__SSE2__)
// Each byte compared, as a signed byte, with the lowest and the highest its
// place allows: the bytes from 0x80 on, negative, lie below every ASCII
// range. Each compare gives a flag byte where the byte lies outside, and
// one instruction gathers sixteen flags (_mm_movemask_epi8).
inline bool matches(const char* at, const byte_shape& shape) {
    const auto load = [](const char* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
    const __m128i bytes = load(at);
    const __m128i below = _mm_cmplt_epi8(bytes, load(shape.lowest.data()));
    const __m128i above = _mm_cmpgt_epi8(bytes, load(shape.highest.data()));
    const auto outside = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(below, above)));
    return (outside & shape.held) == 0;
}
#else
inline bool matches(const char* at, const byte_shape& shape) { return matches_portably(at, shape); }
#endif

}  // namespace tavrik
