#pragma once

// What the system says tells a file apart: its identity (file_key.hpp),
// looked up from a path or an open descriptor.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fs/file_place.hpp"
#include "rules/file_key.hpp"

namespace tavrik {

enum class links { followed, replaced };

// The identity of what the path names: with links followed, the file that
// reading it reads; with links replaced, the entry itself, which a rename
// onto the path replaces. Nothing when there is none (or it cannot be
// looked at).
std::optional<file_identity> identity_of(const file_place& place, links how);

// What reading the path reaches, links followed, in one look: its identity
// (nothing when there is none) and whether it is a folder.
struct file_look {
    std::optional<file_identity> identity;
    bool folder = false;
};
file_look look_at(const std::filesystem::path& path);
// The same from a place, links followed or replaced.
file_look look_at(const file_place& place, links how);

// The identity of the regular file an open descriptor reads or writes;
// nothing for a pipe, a terminal or a device such as /dev/null.
std::optional<file_identity> regular_file_identity(int descriptor);

}  // namespace tavrik
