/*
 * Builds small folder trees on disk, lists them with list_folder and compares the names and errors
 * that come back. Each test owns a scratch_tree, so the tests share no files, and the tree must
 * outlive the listing it is there for.
 */
#include "folders.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

std::vector<std::filesystem::path> names(std::initializer_list<const char*> given) {
    return {given.begin(), given.end()};
}

// A tree of its own for a test, removed again at its end.
struct scratch_tree {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tavrik-folders-test-" + std::to_string(std::random_device{}()));
    scratch_tree() { std::filesystem::create_directory(path); }
    // A copy would hold the same path, and the first destructor to run would remove the folder
    // under the other.
    scratch_tree(const scratch_tree&) = delete;
    scratch_tree& operator=(const scratch_tree&) = delete;
    ~scratch_tree() { std::filesystem::remove_all(path); }
    void file(const char* name) const { std::ofstream{path / name} << "x"; }
};

TEST(ListFolder, TakesTheWaypointFilesAndSubfoldersInNameOrder) {
    const scratch_tree tree;
    for (const char* name : {"b.wpt", "A.WPT", "c.Wpt", "notes.txt", ".hidden.wpt", "trip_.wpt"}) tree.file(name);
    // folder.wpt shows that the entry's type decides, not its name: it belongs among the
    // subfolders.
    for (const char* name : {"sub", "Other", ".git", "folder.wpt"}) std::filesystem::create_directory(tree.path / name);
#ifdef _WIN32
    const auto files = names({"A.WPT", "b.wpt", "c.Wpt", "trip_.wpt"});
    const auto subfolders = names({"folder.wpt", "Other", "sub"});
#else
    // A link to a file is a file; links to a folder, or to nothing, are passed over.
    std::filesystem::create_symlink("b.wpt", tree.path / "link.wpt");
    std::filesystem::create_directory_symlink(".", tree.path / "loop");
    std::filesystem::create_symlink("gone.wpt", tree.path / "dangling.wpt");
    // The name passes the .wpt test, so the link is followed, found to lead to a folder, and
    // dropped from both lists.
    std::filesystem::create_directory_symlink("sub", tree.path / "sub.wpt");
    const auto files = names({"A.WPT", "b.wpt", "c.Wpt", "link.wpt", "trip_.wpt"});
    // Byte order puts capitals first: 'O' (0x4F) comes before 'f' (0x66), whereas the Windows
    // order above ignores case.
    const auto subfolders = names({"Other", "folder.wpt", "sub"});
#endif
    const folder_listing listing = list_folder(tree.path);
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(listing.files, files);
    EXPECT_EQ(listing.subfolders, subfolders);
}

TEST(ListFolder, SaysWhyAFolderCannotBeRead) {
    const scratch_tree tree;
    tree.file("trip.wpt");
    EXPECT_EQ(list_folder(tree.path / "gone").error, ENOENT);
    // Only some error is asked for here, not a particular errno.
    EXPECT_NE(list_folder(tree.path / "trip.wpt").error, 0);
    EXPECT_TRUE(list_folder(tree.path / "gone").files.empty());
}

}  // namespace
}  // namespace tavrik
