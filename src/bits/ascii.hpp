#pragma once

// ASCII's own small rules, the same in every locale: a digit, a letter, a
// letter's lower case and a hex digit. The names and texts tavrik reads,
// compares and writes are ASCII where these are asked; std::isdigit,
// std::isalpha and std::tolower would follow the C locale instead. Each is
// a compare or two, for the time stamp's readers on every record.

namespace tavrik {

// 0 to 9: one compare, the byte moved so that the digits are 0 to 9 unsigned.
constexpr bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A to Z or a to z: bit 5 set makes a letter lower case, and maps only the
// two cases of a letter onto its lower case.
constexpr bool is_letter(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }

// A letter A to Z as its lower case; every other byte as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The hex digit of a value 0 to 15, in lower case.
constexpr char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }

}  // namespace tavrik
