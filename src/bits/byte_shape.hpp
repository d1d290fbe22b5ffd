#pragma once

// Sixteen bytes checked against a shape at once, such as the first sixteen
// of the receiver's usual time stamp, "99-___-99 9:99:9": '9' stands for a
// digit, '_' for any byte, every other character for itself. With SSE2 on
// x86-64, a few vector instructions; elsewhere two words of eight bytes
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
    std::uint32_t digits = 0;  // bit i: byte i is a digit
    std::uint32_t fixed = 0;   // bit i: byte i is characters[i]
    std::array<char, 16> characters{};
    word_bits::shape first_half;  // the same for the portable way
    word_bits::shape second_half;
};

constexpr byte_shape byte_shape_of(std::string_view text) {
    byte_shape made;
    for (unsigned byte = 0; byte < 16 && byte < text.size(); ++byte) {
        if (text[byte] == '9') {
            made.digits |= 1U << byte;
        } else if (text[byte] != '_') {
            made.fixed |= 1U << byte;
            made.characters[byte] = text[byte];
        }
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
// A digit is a byte above '0' - 1 and below '9' + 1, compared as signed
// bytes, so that the bytes from 0x80 on, negative, are neither. Each test
// gives a flag byte, and one instruction gathers sixteen flags
// (_mm_movemask_epi8).
inline bool matches(const char* at, const byte_shape& shape) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto flags = [](__m128i flag_bytes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(flag_bytes)); };
    const std::uint32_t above = flags(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)));
    const std::uint32_t below = flags(_mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const std::uint32_t same =
        flags(_mm_cmpeq_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shape.characters.data()))));
    const std::uint32_t found = (above & below & shape.digits) | (same & shape.fixed);
    return found == (shape.digits | shape.fixed);
}
#else
inline bool matches(const char* at, const byte_shape& shape) { return matches_portably(at, shape); }
#endif

}  // namespace tavrik
