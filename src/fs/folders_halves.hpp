#pragma once

// A folder held open while a walk is in it, with the calls that hold it:
// one half of them for each system (folders_posix.cpp, folders_windows.cpp),
// the walk itself shared (folders.cpp).

#include <filesystem>
#include <optional>

#include "fs/folders.hpp"
#include "fs/fs_result.hpp"

namespace tavrik {

struct held_folder {
    // The system's hold on it: its DIR stream on POSIX systems, its handle
    // on Windows; nothing when it is not held.
    void* hold = nullptr;
    int descriptor = current_folder;  // what its files are looked up from (current_folder on Windows)
    fs_result<folder_listing> listing = folder_listing{};  // a failure: it could not be opened or listed
    std::optional<file_identity> identity;
    bool reparse_point = false;  // a subfolder that is one now, on Windows: never entered

    bool held() const { return hold != nullptr; }
};

// A folder named, taken wherever it leads, a link included.
held_folder hold_named(const std::filesystem::path& named);
// A subfolder of a folder held, never through a link or a reparse point.
held_folder hold_below(const held_folder& parent, const std::filesystem::path& path);
void let_go(held_folder& folder);

// The listing's rule for a folder below the one named, asked of the folder
// itself, by its path: passed over when hidden (on Windows by its
// attributes too) or, on Windows, a reparse point.
bool walk_passes_over_folder(const std::filesystem::path& folder);

// The listing's names in name order (comes_before).
void sort_by_name(std::vector<std::filesystem::path>& names);

}  // namespace tavrik
