#include "run/console.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

// Every combination: only a window of its own, with nothing redirected, after
// a run that printed an error or a warning, waits.
TEST(WaitForEnter, OnlyInAConsoleWindowOfItsOwnAfterAProblem) {
    for (int bits = 0; bits < 16; ++bits) {
        const console_state console{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        const bool has_something_to_say = (bits & 8) != 0;
        EXPECT_EQ(should_wait_for_enter(console, has_something_to_say), bits == 15) << bits;
    }
}

}  // namespace
}  // namespace tavrik
