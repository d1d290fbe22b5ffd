#pragma once

// The order in which a folder's walk meets names, on the command line and
// on the page alike.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

// The order of names in a listing: on Windows two names that differ only in
// letter case come in the order the file system keeps them.
bool comes_before(const std::filesystem::path& left, const std::filesystem::path& right);

// The order in which a walk meets two files below a folder named, each
// given as the names of its folders below it, then its own name: a
// folder's files first, then its subfolders, each in the order of names by
// their bytes, as the walk's listings on POSIX systems give them
// (comes_before). The page, where one path is one file, orders what it was
// given by it.
bool comes_first_in_walk(const std::vector<std::string>& left, const std::vector<std::string>& right);

}  // namespace tavrik
