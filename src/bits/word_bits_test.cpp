#include "bits/word_bits.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavrik::word_bits {
namespace {

// Every pattern of top bits, under every pattern of low bits that might carry.
TEST(WordBits, TopBitsGathersTheTopBitOfEachByte) {
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        for (const std::uint64_t low :
             {std::uint64_t{0}, std::uint64_t{0x7f7f7f7f7f7f7f7f}, std::uint64_t{0x0102030405060708}}) {
            std::uint64_t bytes = low;
            for (unsigned byte = 0; byte < 8; ++byte) bytes |= std::uint64_t{(pattern >> byte) & 1U} << (8 * byte + 7);
            ASSERT_EQ(top_bits(bytes), pattern) << std::hex << bytes;
        }
    }
}

// Every byte value in every place, beside neighbours that might carry into
// it or take a carry from it.
TEST(WordBits, AllDigitsTellsDigitsFromEveryOtherByte) {
    constexpr std::uint64_t places = shape_of("9_99____").digits;
    for (unsigned value = 0; value < 256; ++value) {
        const bool digit = value >= '0' && value <= '9';
        for (unsigned place : {0U, 2U, 3U}) {
            for (const std::uint64_t around : {every_byte('0'), every_byte(0xff), every_byte(0xfa), std::uint64_t{0}}) {
                std::uint64_t word = (around & ~places) | (every_byte('0') & places);
                word = (word & ~(std::uint64_t{0xff} << (8 * place))) | (std::uint64_t{value} << (8 * place));
                ASSERT_EQ(all_digits(word, places), digit) << std::hex << word;
            }
        }
    }
}

TEST(WordBits, MatchesAShape) {
    const auto word = [](const char* text) { return load(text); };
    constexpr shape date = shape_of("99-___-9");
    EXPECT_TRUE(matches(word("05-MAY-0"), date));
    EXPECT_TRUE(matches(word("99-xyz-9"), date));
    for (const char* other : {"0A-MAY-0", "05/MAY-0", "05-MAY/0", "05-MAY-:", "5-MAY-09", "05-MAY-\xb0"}) {
        EXPECT_FALSE(matches(word(other), date)) << other;
    }
}

}  // namespace
}  // namespace tavrik::word_bits
