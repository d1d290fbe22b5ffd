#include "run/file_conversion.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tavrik {
namespace {

std::filesystem::path scratch_folder() {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrik-file-test-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    return folder;
}

std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

// One file converted: its output beside it, every byte but the date field
// as it was, an earlier output replaced, the input untouched and no
// temporary left; a check of the same file writes nothing and counts the
// record that would change.
TEST(ConvertWaypointFile, WritesTheOutputAndReplacesAnEarlierOne) {
    const std::filesystem::path folder = scratch_folder();
    const std::string input = "H1\r\nH2\r\nH3\r\nH4\r\na,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,l\r\n";
    std::ofstream{folder / "trip.wpt", std::ios::binary} << input;
    std::ofstream{folder / "trip_.wpt", std::ios::binary} << "an earlier output";

    const file_result checked =
        check_waypoint_file(file_place{folder / "trip.wpt"}, {.reading = nullptr, .on_finding = {}, .compare = true});
    EXPECT_EQ(checked.error, "");
    EXPECT_EQ(checked.summary.changed_records, 1U);
    EXPECT_EQ(bytes_of(folder / "trip_.wpt"), "an earlier output");

    const file_result result = convert_waypoint_file(file_place{folder / "trip.wpt"}, file_place{folder / "trip_.wpt"});
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.summary.converted_records, 1U);
    EXPECT_EQ(bytes_of(folder / "trip_.wpt"),
              "H1\r\nH2\r\nH3\r\nH4\r\na,b,c,d,39938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM,l\r\n");
    EXPECT_EQ(bytes_of(folder / "trip.wpt"), input);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder}, {}), 2);
    std::filesystem::remove_all(folder);
}

// The command line cannot name an output in a folder that is gone, since the
// input lies in the same folder; the library call can.
TEST(ConvertWaypointFile, OutputFolderThatDoesNotExist) {
    const std::filesystem::path folder = scratch_folder();
    const std::filesystem::path input = folder / "trip.wpt";
    std::ofstream{input} << "H1\nH2\nH3\nH4\n";
    const std::filesystem::path output = folder / "gone" / "trip_.wpt";

    const file_result result = convert_waypoint_file(file_place{input}, file_place{output});

    EXPECT_EQ(result.error, "error: cannot write " + output.string() + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder}, {}), 1);
    std::filesystem::remove_all(folder);
}

// An input written to while it is read (here from within the conversion, as
// its records are found) is not converted: no output, the earlier one kept;
// and a check of it fails.
TEST(ConvertWaypointFile, RefusesAnInputThatChangesWhileItIsRead) {
    const std::filesystem::path folder = scratch_folder();
    const std::filesystem::path input = folder / "trip.wpt";
    const std::filesystem::path output = folder / "trip_.wpt";
    const std::string stamped = "WP,1,A,46.5,,11.7,18,1,0,100.0,05-MAY-09 1:20:30PM,r\n";
    for (const bool check : {false, true}) {
        std::ofstream{input} << "H1\nH2\nH3\nH4\nno stamp\n" << stamped;
        std::ofstream{output} << "earlier";
        // Told of the record without a stamp, the file is cut, or grown.
        const conversion_settings settings{.on_finding = [&](record_finding, std::uint64_t, std::string_view) {
            std::ofstream{input, std::ios::app} << stamped;
        }};
        const file_result result = check ? check_waypoint_file(file_place{input}, settings)
                                         : convert_waypoint_file(file_place{input}, file_place{output}, settings);
        EXPECT_EQ(result.error, "error: cannot convert " + input.string() + ": it changed while it was read") << check;
        // Read and closed: Windows renames nothing over an open file.
        const std::string kept = [&output] {
            std::ifstream file{output};
            return std::string(std::istreambuf_iterator<char>{file}, {});
        }();
        EXPECT_EQ(kept, "earlier") << check;
        // Unchanged, it converts.
        const file_result again = check ? check_waypoint_file(file_place{input})
                                        : convert_waypoint_file(file_place{input}, file_place{output});
        EXPECT_EQ(again.error, "") << check;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrik
