#include "rules/walk_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Names in the order of their bytes, a shorter name before one it begins;
// on Windows as the file system folds them (to capitals), so that a letter
// of either case comes before "_".
TEST(WalkOrder, ListsNamesByTheirBytes) {
    std::vector<std::filesystem::path> names{"b.wpt", "C.WPT", "a.wpt", "a.wpt.wpt", "_x.wpt", "10.wpt", "9.wpt"};
    std::sort(names.begin(), names.end(), comes_before);
#ifdef _WIN32
    const std::vector<std::filesystem::path> in_order{"10.wpt", "9.wpt", "a.wpt", "a.wpt.wpt",
                                                      "b.wpt",  "C.WPT", "_x.wpt"};
#else
    const std::vector<std::filesystem::path> in_order{"10.wpt", "9.wpt",     "C.WPT", "_x.wpt",
                                                      "a.wpt",  "a.wpt.wpt", "b.wpt"};
#endif
    EXPECT_EQ(names, in_order);
}

// A folder's files first, then its subfolders, each by name, at any depth.
TEST(WalkOrder, MeetsAFoldersFilesBeforeItsSubfolders) {
    using path = std::vector<std::string>;
    std::vector<path> files{{"z", "deep", "c.wpt"}, {"z", "b.wpt"}, {"b.wpt"}, {"a", "x.wpt"}, {"Z.wpt"}};
    std::sort(files.begin(), files.end(), comes_first_in_walk);
    EXPECT_EQ(files, (std::vector<path>{{"Z.wpt"}, {"b.wpt"}, {"a", "x.wpt"}, {"z", "b.wpt"}, {"z", "deep", "c.wpt"}}));
    EXPECT_FALSE(comes_first_in_walk({"a.wpt"}, {"a.wpt"})) << "a strict order";
}

}  // namespace
}  // namespace tavrik
