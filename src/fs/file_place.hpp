#pragma once

// Where a file is. Messages name it by its path; on POSIX systems the calls
// that use it look it up from an open descriptor of its folder, by its name
// alone, so that the files of one folder cost no walk of their whole path
// each (openat, fstatat, linkat, renameat). Without such a descriptor, and
// on Windows, the whole path is used.

#include <filesystem>

#include "fs/fs_result.hpp"

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace tavrik {

#ifdef _WIN32
inline constexpr int current_folder = -1;
#else
inline constexpr int current_folder = AT_FDCWD;
#endif

struct file_place {
    std::filesystem::path path;   // as messages name it
    int folder = current_folder;  // a descriptor of the folder that holds it, which the place does not own

    file_place() = default;
    // A path alone is looked up whole.
    explicit file_place(std::filesystem::path whole) : path{std::move(whole)} {}
    file_place(std::filesystem::path whole, int folder_descriptor)
        : path{std::move(whole)}, folder{folder_descriptor} {}

    // What a call given `folder` looks up: the file's name, or the whole path.
    const std::filesystem::path::value_type* from_folder() const;
    // Another file of the same folder, by its whole path.
    file_place beside(std::filesystem::path other) const { return {std::move(other), folder}; }
};

// The path as the system is handed it. On Windows a path that is long, or
// becomes long once made absolute, is made absolute with the \\?\ prefix,
// with which the system takes a path of any length whole; the executable's
// manifest declares it long-path aware too, which Windows honours only
// where its LongPathsEnabled policy is on. Elsewhere it is the path itself.
std::filesystem::path system_path(const std::filesystem::path& path);

// Lets go of a folder's descriptor (nothing to do for current_folder).
void close_folder(int descriptor);

// The folder where -o puts the outputs of a folder's files: `relative` below
// `root`, each folder created where missing with the mode a new folder
// gets. `root` is taken wherever it leads; the folders below it are opened
// one from the other, never through a link, so that no output goes outside
// it. A descriptor to close with close_folder (current_folder on Windows,
// where whole paths are used).
fs_result<int> open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative);

}  // namespace tavrik
