#include "word_bits.hpp"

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

}  // namespace
}  // namespace tavrik::word_bits
