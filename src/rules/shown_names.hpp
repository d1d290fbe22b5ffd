#pragma once

// Names as messages show them, on the console and on the page alike.

#include <filesystem>
#include <string>

#include "rules/system_text.hpp"

namespace tavrik {

// The path as UTF-8 text (utf8_text), with control characters (bytes below
// 0x20, 0x7F and the C1 controls) shown as \xNN: a name must not move the
// cursor or change the terminal.
std::string display_name(const std::filesystem::path& path);

}  // namespace tavrik
