#include "bits/byte_shape.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavrik {
namespace {

// Both ways against a byte-by-byte reading of the shape, on the shape's own
// texts with every byte in turn replaced by each of 256 values.
TEST(ByteShape, BothWaysMatchAsTheShapeReads) {
    const std::string shape_text = "99-___-99 9:99:9";
    const byte_shape shape = byte_shape_of(shape_text);
    const auto expected = [&shape_text](const std::string& text) {
        for (std::size_t at = 0; at < shape_text.size(); ++at) {
            const char wanted = shape_text[at];
            if (wanted == '9' ? (text[at] < '0' || text[at] > '9') : wanted != '_' && text[at] != wanted) return false;
        }
        return true;
    };
    for (const std::string base : {"05-MAY-09 1:20:3", "99-xyz-00 0:59:9", "00-\xff\x80\x01-00 0:00:0"}) {
        ASSERT_TRUE(expected(base)) << base;
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string text = base;
                text[at] = static_cast<char>(value);
                ASSERT_EQ(matches(text.data(), shape), expected(text)) << at << ' ' << value;
                ASSERT_EQ(matches_portably(text.data(), shape), expected(text)) << at << ' ' << value;
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
