#include "driver.hpp"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(OutputPath, ReplacesTheLastFourCharactersWhateverTheyAre) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"trip.wpt", "trip_.wpt"}, {"trip.txt", "trip_.wpt"}, {"maps/trip.wpt", "maps/trip_.wpt"},
        {"a.wp", "_.wpt"},         {"trip", "_.wpt"},         {"../x y.wpt", "../x y_.wpt"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(output_path_for(input), output) << input;
}

}  // namespace
}  // namespace tavrik
