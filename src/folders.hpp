#pragma once

// A folder as a run sees it: the waypoint files directly in it and the
// subfolders a recursive run enters. A waypoint file is a regular file, or a
// link to one, whose name ends in .wpt in any letter case. Hidden entries
// (a name beginning with '.', and on Windows the hidden or system attribute)
// are passed over, and so are links to folders (Windows junctions and other
// reparse points included), so that no tree can loop. Both lists are in
// name order, byte order on POSIX systems and the file system's
// case-insensitive order on Windows, so that a run says the same things in
// the same order every time.

#include <filesystem>
#include <string_view>
#include <vector>

#include "names.hpp"

namespace tavrik {

struct folder_listing {
    std::vector<std::filesystem::path> files;       // names of its waypoint files
    std::vector<std::filesystem::path> subfolders;  // names of the subfolders a recursive run enters
    int error = 0;                                  // the errno of a folder that could not be read
};

// One listing of the folder, in one pass over its entries.
folder_listing list_folder(const std::filesystem::path& folder);

// Whether the listing holds a waypoint file or subfolder of that name, as
// the file system compares names.
bool holds_name(const folder_listing& listing, const std::filesystem::path& name);

// Whether the path leads to a folder, links followed: a folder named on the
// command line is entered even when it is a link.
bool is_folder(const std::filesystem::path& path);

// The order of names in a listing: on Windows two names that differ only in
// letter case come in the order the file system keeps them.
bool comes_before(const std::filesystem::path& left, const std::filesystem::path& right);

}  // namespace tavrik
