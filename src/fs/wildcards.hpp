#pragma once

// The wildcards of a Windows command line, which tavrik expands itself
// (matches_wildcard, in rules/names.hpp, says which names a pattern takes).

#include <filesystem>
#include <vector>

namespace tavrik {

// An argument with * or ? in its last part, replaced by the files and
// folders of its folder that match, sorted by name; nothing when none does.
// Arguments without either stand for themselves. Windows leaves this to
// programs, since its shells pass patterns on unexpanded.
std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument);

// What an argument stands for: on Windows the files its wildcards match,
// elsewhere itself.
std::vector<std::filesystem::path> files_meant(const std::filesystem::path& argument);

}  // namespace tavrik
