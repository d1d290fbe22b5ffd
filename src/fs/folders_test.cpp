/*
 * Checks list_folder and folder_walk against real folders made for each test under the system's
 * temporary folder. scratch_tree owns such a tree and deletes it when the test ends; swapped_tree
 * builds on it and sets a hook that changes the tree while a walk is under way. The tests compare
 * what was listed or visited, and in what order, with expected lists. Expectations that hang on
 * links or on name order differ between Windows and other systems.
 */
#include "fs/folders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // The random number keeps test processes that run side by side from sharing a tree.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tavrik-folders-test-" + std::to_string(std::random_device{}()));
    scratch_tree() { std::filesystem::create_directory(path); }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    scratch_tree(const scratch_tree&) = delete;
    scratch_tree& operator=(const scratch_tree&) = delete;
    ~scratch_tree() { std::filesystem::remove_all(path); }
    void file(const char* name) const { std::ofstream{path / name} << "x"; }
};

TEST(ListFolder, TakesTheWaypointFilesAndSubfoldersInNameOrder) {
    const scratch_tree tree;
    for (const char* name : {"b.wpt", "A.WPT", "c.Wpt", "notes.txt", ".hidden.wpt", "trip_.wpt"}) tree.file(name);
    for (const char* name : {"sub", "Other", ".git", "folder.wpt"}) std::filesystem::create_directory(tree.path / name);
#ifdef _WIN32
    // Case does not count in the order here: folder.wpt, Other, sub. On other systems capitals
    // come first, so Other stands before folder.wpt.
    const auto files = names({"A.WPT", "b.wpt", "c.Wpt", "trip_.wpt"});
    const auto subfolders = names({"folder.wpt", "Other", "sub"});
#else
    // A link to a file is a file; links to a folder, or to nothing, are passed over.
    std::filesystem::create_symlink("b.wpt", tree.path / "link.wpt");
    std::filesystem::create_directory_symlink(".", tree.path / "loop");
    // A waypoint name makes the listing follow this link; nothing is found, so it goes to
    // listing.unreadable, which is not compared here.
    std::filesystem::create_symlink("gone.wpt", tree.path / "dangling.wpt");
    std::filesystem::create_directory_symlink("sub", tree.path / "sub.wpt");
    const auto files = names({"A.WPT", "b.wpt", "c.Wpt", "link.wpt", "trip_.wpt"});
    const auto subfolders = names({"Other", "folder.wpt", "sub"});
#endif
    const fs_result<folder_listing> listed = list_folder(tree.path);
    ASSERT_TRUE(listed.ok());
    const folder_listing& listing = listed.value();
    EXPECT_EQ(listing.files, files);
    EXPECT_EQ(listing.subfolders, subfolders);
}

#ifndef _WIN32
// The page orders the files it was given by comes_first_in_walk: the walk
// of a real tree meets them in that order.
TEST(FolderWalk, MeetsFilesInTheOrderOfComesFirstInWalk) {
    const scratch_tree tree;
    for (const char* folder : {"b", "b/c", "B", "a"}) std::filesystem::create_directory(tree.path / folder);
    for (const char* file : {"z.wpt", "B.wpt", "b/y.wpt", "b/c/x.wpt", "B/w.wpt", "a/v.wpt", "b/_.wpt"})
        tree.file(file);
    std::vector<std::vector<std::string>> met;
    folder_walk walk{true};
    ASSERT_TRUE(walk.start(tree.path));
    while (auto visit = walk.next()) {
        for (const auto& name : visit->listing.files) {
            // The walk's relative folder split into its parts, then the file name: b/c/x.wpt
            // becomes {b, c, x.wpt}, and z.wpt in the named folder just {z.wpt}.
            std::vector<std::string> parts;
            std::transform(visit->relative.begin(), visit->relative.end(), std::back_inserter(parts),
                           [](const std::filesystem::path& part) { return part.string(); });
            parts.push_back(name.string());
            met.push_back(parts);
        }
    }
    // Counted first, since an empty or shortened list would pass for sorted too.
    ASSERT_EQ(met.size(), 7U);
    EXPECT_TRUE(std::is_sorted(met.begin(), met.end(), comes_first_in_walk));
    // is_sorted would also hold if the comparison called all paths equal; sorting from the reverse
    // order must bring back the same list, so it has to tell the seven apart.
    std::vector<std::vector<std::string>> sorted = met;
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(), comes_first_in_walk);
    EXPECT_EQ(sorted, met);
}
#endif

TEST(ListFolder, SaysWhyAFolderCannotBeRead) {
    const scratch_tree tree;
    tree.file("trip.wpt");
    EXPECT_EQ(list_folder(tree.path / "gone").error(), ENOENT);
    EXPECT_NE(list_folder(tree.path / "trip.wpt").error(), 0);
    // A failed result still holds an empty listing, so value() can be read after an error.
    EXPECT_TRUE(list_folder(tree.path / "gone").value().files.empty());
}

// A subfolder swapped for a link to a folder outside the tree, after its
// parent was listed and before the walk enters it.
struct swapped_tree {
    scratch_tree tree;
    std::filesystem::path maps = tree.path / "maps";
    std::filesystem::path outside = tree.path / "outside";

    swapped_tree() {
        std::filesystem::create_directories(maps / "sub");
        std::filesystem::create_directories(outside);
        std::ofstream{maps / "a.wpt"} << "x";
        std::ofstream{maps / "sub" / "x.wpt"} << "x";
        std::ofstream{outside / "y.wpt"} << "x";
        // The hook keeps this object's address, so the object cannot be copied and its destructor
        // takes the hook away again.
        set_before_entering([this](const std::filesystem::path& folder) {
            if (folder.filename() != "sub") return;
            std::error_code ignored;
            std::filesystem::remove_all(maps / "sub", ignored);
            // The target is read from the link's own folder: maps/../outside is the outside folder
            // beside maps.
            std::filesystem::create_directory_symlink(std::filesystem::path{".."} / "outside", maps / "sub", ignored);
        });
    }
    swapped_tree(const swapped_tree&) = delete;
    swapped_tree& operator=(const swapped_tree&) = delete;
    ~swapped_tree() { set_before_entering({}); }

    // Whether the swap made a link the system shows as one (not so under wine).
    bool swapped() const { return std::filesystem::is_symlink(maps / "sub"); }
};

TEST(FolderWalk, NeverEntersASubfolderSwappedForALink) {
    const swapped_tree swap;
    folder_walk walk{true};
    ASSERT_TRUE(walk.start(swap.maps));
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> failed;
    while (const auto visit = walk.next()) {
        if (!visit->opened.ok()) failed.push_back(visit->path);
        std::transform(visit->listing.files.begin(), visit->listing.files.end(), std::back_inserter(files),
                       [&visit](const auto& name) { return visit->path / name; });
    }
    // Asked only now, because the swap happens during the walk.
    if (!swap.swapped()) GTEST_SKIP() << "a linked folder does not show itself as a link here";
    EXPECT_EQ(files, std::vector{swap.maps / "a.wpt"});
#ifndef _WIN32
    // Opened without following the link: the walk says that it could not enter it.
    EXPECT_EQ(failed, std::vector{swap.maps / "sub"});
#endif
}

TEST(FolderWalk, EntersEachFolderOnceFilesFirstThenSubfoldersInNameOrder) {
    const scratch_tree tree;
    for (const char* folder : {"m/b", "m/a/z", "m/c"}) std::filesystem::create_directories(tree.path / folder);
    for (const char* file : {"m/b/x.wpt", "m/a/z/y.wpt", "m/k.wpt"}) std::ofstream{tree.path / file} << "x";
    folder_walk walk{true};
    std::vector<std::filesystem::path> visited;
    // One walk, started three times: m/a was already entered below m, and m is named twice, so the
    // later starts add no visit and the count stays at k, x and y.
    for (const char* named : {"m", "m/a", "m"}) {
        if (!walk.start(tree.path / named)) continue;
        while (const auto visit = walk.next()) visited.push_back(visit->relative);
        EXPECT_EQ(walk.files_found(), 3U);
    }
    // The empty path is the named folder itself; a/z comes before b because what lies below a
    // folder is finished before its next sibling.
    const auto expected = std::vector<std::filesystem::path>{"", "a", std::filesystem::path{"a"} / "z", "b", "c"};
    EXPECT_EQ(visited, expected);

    folder_walk flat{false};
    ASSERT_TRUE(flat.start(tree.path / "m"));
    std::size_t visits = 0;
    while (flat.next()) ++visits;
    EXPECT_EQ(visits, 1U);
    // Of the three subfolders c is not counted, as it holds no waypoint file.
    EXPECT_EQ(flat.subfolders_not_entered(), 2U);  // b holds a waypoint file, and a below it
}

}  // namespace
}  // namespace tavrik
