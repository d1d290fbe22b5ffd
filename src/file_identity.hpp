#pragma once

// What tells files apart: what they are, not how they were named. A file
// that exists is its device and inode (on Windows its volume serial number
// and file index), whatever path leads to it: a link, a hard link, a short
// 8.3 name or another letter case. A name that leads to nothing yet, such
// as an output still to be written, is its folder and its name, folded as
// the file system folds names.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file_place.hpp"

namespace tavrik {

struct file_identity {
    std::uint64_t device;
    std::uint64_t file;
    // The high half of a 128-bit file id (ReFS on Windows); 0 elsewhere.
    std::uint64_t file_high = 0;

    friend auto operator<=>(const file_identity&, const file_identity&) = default;
};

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

// The identity of the regular file an open descriptor reads or writes;
// nothing for a pipe, a terminal or a device such as /dev/null.
std::optional<file_identity> regular_file_identity(int descriptor);

#ifdef _WIN32
// The identity of an open file or folder: the 128-bit FILE_ID_INFO where the
// file system gives it (ReFS, whose 64-bit index is not unique), else the
// 64-bit file index.
std::optional<file_identity> identity_of_handle(void* handle);
#endif

// A name as the file system compares names: folded_name on Windows, as it
// stands elsewhere.
std::filesystem::path::string_type compared_name(const std::filesystem::path& name);

// A file name folded so that two names the file system takes for one are
// equal. Windows ignores letter case in any alphabet: each UTF-16 unit is
// upper-cased as CompareStringOrdinal does when it ignores case. Elsewhere
// this folds A to Z only; names there are compared as they stand, and only
// the wildcard tests use it.
std::wstring folded_name(std::wstring_view name);

}  // namespace tavrik
