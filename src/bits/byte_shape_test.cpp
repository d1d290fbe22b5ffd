#include "bits/byte_shape.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Both ways against a byte-by-byte reading of the shape, on the shape's own
// texts with every byte in turn replaced by each of 256 values: the usual
// stamp's two shapes, with digits up to 9, 5 and 1.
TEST(ByteShape, BothWaysMatchAsTheShapeReads) {
    const auto expected = [](const std::string& shape_text, const std::string& text) {
        for (std::size_t at = 0; at < shape_text.size(); ++at) {
            const char wanted = shape_text[at];
            const bool digit_wanted = wanted >= '0' && wanted <= '9';
            if (digit_wanted ? (text[at] < '0' || text[at] > wanted) : wanted != '_' && text[at] != wanted)
                return false;
        }
        return true;
    };
    const struct {
        std::string shape;
        std::vector<std::string> texts;
    } cases[] = {
        {"99-___-99 9:59:5", {"05-MAY-09 1:20:3", "99-xyz-00 0:59:5", "00-\xff\x80\x01-00 0:00:0"}},
        {"99-___-99 19:59:", {"05-MAY-09 11:20:", "99-xyz-00 19:59:", "00-\xff\x80\x01-00 00:00:"}},
    };
    for (const auto& [shape_text, texts] : cases) {
        const byte_shape shape = byte_shape_of(shape_text);
        for (const std::string& base : texts) {
            ASSERT_TRUE(expected(shape_text, base)) << base;
            for (std::size_t at = 0; at < base.size(); ++at) {
                for (int value = 0; value < 256; ++value) {
                    std::string text = base;
                    text[at] = static_cast<char>(value);
                    ASSERT_EQ(matches(text.data(), shape), expected(shape_text, text)) << at << ' ' << value;
                    ASSERT_EQ(matches_portably(text.data(), shape), expected(shape_text, text)) << at << ' ' << value;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
