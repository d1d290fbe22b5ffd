#include "bits/word_bits.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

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

// Every byte value in every place held to a range, beside neighbours that
// might carry into it or take a carry from it: a digit, a digit up to 5, a
// fixed character, and any byte.
TEST(WordBits, MatchesEachByteToItsRange) {
    constexpr shape wanted = shape_of("9_5:____");
    for (unsigned value = 0; value < 256; ++value) {
        for (const auto& [place, allowed] :
             {std::pair{0U, value >= '0' && value <= '9'}, std::pair{1U, true},
              std::pair{2U, value >= '0' && value <= '5'}, std::pair{3U, value == ':'}}) {
            for (const std::uint64_t around : {every_byte('0'), every_byte(0xff), every_byte(0x7f), std::uint64_t{0}}) {
                // The other held bytes as the shape allows, the rest as `around`.
                constexpr std::uint64_t held_bytes = 0xffff00ffU;
                std::uint64_t word = (around & ~held_bytes) | (load("0_0:____") & held_bytes);
                word = (word & ~(std::uint64_t{0xff} << (8 * place))) | (std::uint64_t{value} << (8 * place));
                ASSERT_EQ(matches(word, wanted), allowed) << std::hex << word;
            }
        }
    }
}

TEST(WordBits, MatchesAShape) {
    const auto word = [](const char* text) { return load(text); };
    constexpr shape date = shape_of("99-___-9");
    EXPECT_TRUE(matches(word("05-MAY-0"), date));
    EXPECT_TRUE(matches(word("99-xyz-9"), date));
    for (const char* other :
         {"0A-MAY-0", "05/MAY-0", "05-MAY/0", "05-MAY-:", "5-MAY-09", "05-MAY-\xb0", "\xb0\x35-MAY-0"}) {
        EXPECT_FALSE(matches(word(other), date)) << other;
    }
}

}  // namespace
}  // namespace tavrik::word_bits
