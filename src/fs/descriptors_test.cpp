#include "fs/descriptors.hpp"

#include <gtest/gtest.h>

#include "fs/descriptors_halves.hpp"

namespace tavrik {
namespace {

// A file whose size alone, or one of its times alone, differs from what it
// was when opened has changed: each part of its state counts on its own.
TEST(FileState, TellsAChangeOfEachPartAlone) {
#ifdef _WIN32
    const file_state opened = state_of_information(100, 5000, 7000);
    EXPECT_EQ(state_of_information(100, 5000, 7000), opened);
    EXPECT_NE(state_of_information(101, 5000, 7000), opened) << "the size";
    EXPECT_NE(state_of_information(100, 5001, 7000), opened) << "the last write";
    EXPECT_NE(state_of_information(100, 5000, 7001), opened) << "the creation";
#else
    const file_state opened = state_of_status(100, 50, 1, 70, 2);
    EXPECT_EQ(state_of_status(100, 50, 1, 70, 2), opened);
    EXPECT_NE(state_of_status(101, 50, 1, 70, 2), opened) << "the size";
    EXPECT_NE(state_of_status(100, 51, 1, 70, 2), opened) << "the last write's second";
    EXPECT_NE(state_of_status(100, 50, 2, 70, 2), opened) << "the last write's nanosecond";
    EXPECT_NE(state_of_status(100, 50, 1, 71, 2), opened) << "the last change's second";
    EXPECT_NE(state_of_status(100, 50, 1, 70, 3), opened) << "the last change's nanosecond";
#endif
}

}  // namespace
}  // namespace tavrik
