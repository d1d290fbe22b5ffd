#include "bits/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

// Every byte: only A to Z change, and to their own lower case, whatever the locale.
TEST(Ascii, LowersTheTwentySixLettersAlone) {
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::size_t letter = upper.find(c);
        EXPECT_EQ(ascii_lower(c), letter == std::string::npos ? c : lower[letter]) << byte;
    }
}

// Every byte: the ten digits and the fifty-two letters, and no other, bytes
// above 127 included, which a signed char holds as negative.
TEST(Ascii, TellsDigitsAndLettersOfEveryByte) {
    const std::string digits = "0123456789";
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(is_digit(c), digits.find(c) != std::string::npos) << byte;
        EXPECT_EQ(is_letter(c), letters.find(c) != std::string::npos) << byte;
    }
}

TEST(Ascii, WritesTwoDigitsOfEveryValueBelowAHundred) {
    for (unsigned value = 0; value < 100; ++value) {
        char digits[2] = {};
        EXPECT_EQ(put_two_digits(digits, value), digits + 2);
        EXPECT_EQ(std::string(digits, 2), (value < 10 ? "0" : "") + std::to_string(value));
    }
}

TEST(Ascii, WritesHexDigits) {
    std::string digits;
    for (unsigned value = 0; value < 16; ++value) digits += hex_digit(value);
    EXPECT_EQ(digits, "0123456789abcdef");
    EXPECT_EQ(hex_digit(0x1AU), 'a') << "only the low four bits count";
}

}  // namespace
}  // namespace tavrik
