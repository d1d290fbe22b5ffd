#pragma once

// ASCII's own small rules, the same in every locale: a letter's lower case
// and a hex digit. The names and texts tavrik compares and writes are ASCII
// where these are asked; std::tolower would follow the C locale instead.

namespace tavrik {

// A letter A to Z as its lower case; every other byte as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The hex digit of a value 0 to 15, in lower case.
constexpr char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }

}  // namespace tavrik
