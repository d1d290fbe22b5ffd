#include "rules/file_key.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tavrik {
namespace {

// Two keys are one exactly when they stand for one file, and keys made in
// different ways never meet, whatever their numbers or text.
TEST(FileKey, TellsFilesApartByWhatTheyAre) {
    const file_key file = identity_key({1, 2});
    EXPECT_EQ(file, identity_key({1, 2}));
    EXPECT_NE(file, identity_key({1, 3}));
    EXPECT_NE(file, identity_key({2, 2}));
    EXPECT_NE(file, identity_key({1, 2, 1})) << "the high half of a 128-bit file id counts";
    const file_key folder = identity_key({7, 8});
    EXPECT_EQ(entry_key(folder, "x_.wpt"), entry_key(identity_key({7, 8}), "x_.wpt"));
    EXPECT_NE(entry_key(folder, "x_.wpt"), entry_key(folder, "y_.wpt"));
    EXPECT_NE(entry_key(folder, "x_.wpt"), entry_key(identity_key({7, 9}), "x_.wpt"));
    const file_key gone = folder_path_key("/maps/gone");
    EXPECT_EQ(gone, folder_path_key("/maps/gone"));
    EXPECT_NE(entry_key(gone, "x_.wpt"), entry_key(folder, "x_.wpt"));
    EXPECT_EQ(page_path_key("maps/x.wpt"), page_path_key("maps/x.wpt"));
    EXPECT_NE(page_path_key("maps/x.wpt"), page_path_key("maps/y.wpt"));
    EXPECT_NE(page_path_key("/maps/gone"), gone) << "a page's path is no folder's path";
    const std::unordered_set<file_key> keys{file, identity_key({1, 2}), entry_key(folder, "x_.wpt"), gone,
                                            page_path_key("maps/x.wpt")};
    EXPECT_EQ(keys.size(), 4U);
}

}  // namespace
}  // namespace tavrik
