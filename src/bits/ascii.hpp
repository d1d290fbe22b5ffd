#pragma once

// ASCII's own small rules, the same in every locale: a digit, a letter, a
// letter's lower case and a hex digit. The names and texts tavrik reads,
// compares and writes are ASCII where these are asked; std::isdigit,
// std::isalpha and std::tolower would follow the C locale instead. Each is
// a compare or two, for the time stamp's readers on every record.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tavrik {

// 0 to 9: one compare, the byte moved so that the digits are 0 to 9 unsigned.
constexpr bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A to Z or a to z: bit 5 set makes a letter lower case, and maps only the
// two cases of a letter onto its lower case.
constexpr bool is_letter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

// A letter A to Z as its lower case; every other byte as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Two digits of a value 0 to 99, leading zero included, from a table of the
// hundred pairs: one lookup instead of a division for each digit, as fmt and
// other integer formatters write them. The date field is written with it.
inline char* put_two_digits(char* out, unsigned value) {
    constexpr std::string_view pairs =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::copy_n(pairs.data() + 2 * std::size_t{value}, 2, out);
    return out + 2;
}

// The hex digit of a value 0 to 15, in lower case.
constexpr char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }

}  // namespace tavrik
