#include "word_bits.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavrik::word_bits {
namespace {

std::uint64_t byte_at(std::uint64_t word, unsigned byte) { return (word >> (8 * byte)) & 0xffU; }

// Every byte value at every place, among neighbours that are commas or not:
// a borrow from one byte must never make a comma of the next.
TEST(WordBits, CommasInMarksExactlyTheCommas) {
    for (unsigned place = 0; place < 8; ++place) {
        for (std::uint64_t value = 0; value < 256; ++value) {
            for (const std::uint64_t neighbours :
                 {std::uint64_t{0}, each_byte * ',', each_byte * 0x2d, ~std::uint64_t{0}}) {
                const std::uint64_t word =
                    (neighbours & ~(std::uint64_t{0xff} << (8 * place))) | (value << (8 * place));
                const std::uint64_t marks = commas_in(word);
                for (unsigned byte = 0; byte < 8; ++byte) {
                    ASSERT_EQ(byte_at(marks, byte), byte_at(word, byte) == ',' ? 1U : 0U)
                        << std::hex << word << " byte " << byte;
                }
            }
        }
    }
}

// Every pattern of marks, and every count to reach, against counting by hand.
TEST(WordBits, RunningCountsFindTheByteThatReachesACount) {
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        std::uint64_t ones = 0;
        for (unsigned byte = 0; byte < 8; ++byte) ones |= std::uint64_t{(pattern >> byte) & 1U} << (8 * byte);
        const std::uint64_t counts = running_counts(ones);
        unsigned seen = 0;
        for (unsigned byte = 0; byte < 8; ++byte) {
            seen += (pattern >> byte) & 1U;
            ASSERT_EQ(byte_at(counts, byte), seen) << pattern << " byte " << byte;
        }
        for (unsigned count = 1; count <= 8; ++count) {
            unsigned expected = 8;
            for (unsigned byte = 0, total = 0; byte < 8; ++byte) {
                total += (pattern >> byte) & 1U;
                if (total >= count) {
                    expected = byte;
                    break;
                }
            }
            ASSERT_EQ(first_reaching(counts, count), expected) << pattern << " count " << count;
        }
    }
}

}  // namespace
}  // namespace tavrik::word_bits
