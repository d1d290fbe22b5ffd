#include "driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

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

TEST(DisplayName, IsTheNameInUtf8) {
    const std::u8string name = u8"маршрут 路线.wpt";
    EXPECT_EQ(display_name(name), std::string(name.begin(), name.end()));
#ifdef _WIN32
    // An unpaired surrogate, which Windows allows in a name, shows as U+FFFD.
    EXPECT_EQ(display_name(L"a\xD800z.wpt"), "a\xEF\xBF\xBDz.wpt");
#endif
}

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

    const run_result result = convert_waypoint_file(input, output);

    EXPECT_EQ(result.error, "error: cannot write " + output.string() + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder}, {}), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
