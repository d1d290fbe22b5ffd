/*
 * Runs expand_wildcards on real files in a temporary folder of its own, removed at the end.
 */
#include "fs/wildcards.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

TEST(Wildcards, ExpandToTheMatchingFilesAndFoldersOfTheFolder) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrik-wildcards-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    // A folder with a matching name, so that *.wpt must return more than regular files.
    std::filesystem::create_directories(folder / "sub.wpt");
    for (const char* name : {"b.wpt", "a.wpt", "c.txt"}) std::ofstream{folder / name} << "x";

    EXPECT_EQ(expand_wildcards(folder / "*.wpt"),
              (std::vector{folder / "a.wpt", folder / "b.wpt", folder / "sub.wpt"}));
    EXPECT_EQ(expand_wildcards(folder / "?.txt"), std::vector{folder / "c.txt"});
    EXPECT_EQ(expand_wildcards(folder / "*.gpx"), std::vector<std::filesystem::path>{});
    // Never created: an argument without a wildcard comes back without a look at the disk.
    EXPECT_EQ(expand_wildcards(folder / "plain.wpt"), std::vector{folder / "plain.wpt"});
    // Reached after a failed EXPECT_EQ too, which does not end the test.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
