#pragma once

// Text as the system has it: the two places where Windows' own text calls
// decide a rule of tavrik, each with the way every other system takes.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrik {

// A file name folded so that two names the file system takes for one are
// equal. Windows ignores letter case in any alphabet: each UTF-16 unit is
// upper-cased as CompareStringOrdinal does when it ignores case. Elsewhere
// this folds A to Z only; names there are compared as they stand, and only
// the wildcard tests use it.
std::wstring folded_name(std::wstring_view name);

// The path as UTF-8 text: its own bytes on POSIX systems; on Windows its
// UTF-16 converted, an unpaired surrogate shown as U+FFFD.
std::string utf8_text(const std::filesystem::path& path);

}  // namespace tavrik
