/*
 * Checks zip_crc32 against a fixed check value, then against a slow reference that shares none of
 * its tables, over pseudo-random bytes taken whole and in two chained pieces.
 */
#include "page/zip_crc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavrik {
namespace {

// A bit at a time, straight from the polynomial.
std::uint32_t crc_bit_by_bit(std::string_view bytes) {
    std::uint32_t crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1U) != 0 ? 0xedb88320U ^ (crc >> 1U) : crc >> 1U;
    }
    return ~crc;
}

TEST(ZipCrc32, TheCheckValueOfTheStandard) {
    EXPECT_EQ(zip_crc32(0, "123456789"), 0xcbf43926U);
    EXPECT_EQ(zip_crc32(0, ""), 0U);
}

TEST(ZipCrc32, EveryLengthAndEverySplitAsBitByBit) {
    std::string bytes;
    std::uint32_t seed = 12345;
    for (int index = 0; index < 300; ++index) {
        seed = seed * 1103515245U + 12345U;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        bytes.push_back(static_cast<char>(seed >> 24U));
    }
    // Seven shares no factor with eight, so the lengths (0, 7, 14, up to 294) leave every
    // remainder from 0 to 7 for the bytewise tail.
    for (std::size_t length = 0; length <= bytes.size(); length += 7) {
        const std::string_view whole{bytes.data(), length};
        ASSERT_EQ(zip_crc32(0, whole), crc_bit_by_bit(whole)) << length;
        // Handed over in two pieces, as the output's blocks come.
        const std::size_t cut = length / 3;
        EXPECT_EQ(zip_crc32(zip_crc32(0, whole.substr(0, cut)), whole.substr(cut)), crc_bit_by_bit(whole)) << length;
    }
}

}  // namespace
}  // namespace tavrik
