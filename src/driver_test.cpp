#include "driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tavrik {
namespace {

// The command line cannot name an output in a folder that is gone, since the
// input lies in the same folder; the library call can.
TEST(ConvertWaypointFile, OutputFolderThatDoesNotExist) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrik-driver-test-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::filesystem::path input = folder / "trip.wpt";
    std::ofstream{input} << "H1\nH2\nH3\nH4\n";
    const std::filesystem::path output = folder / "gone" / "trip_.wpt";

    const file_result result = convert_waypoint_file(file_place{input}, file_place{output});

    EXPECT_EQ(result.error, "error: cannot write " + output.string() + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder}, {}), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
