#include "run/driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "fs/folders.hpp"
#include "run/file_conversion.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tavrik {
namespace {

// A subfolder swapped for a link while the run works: nothing outside the
// tree is read or written.
TEST(ConvertFiles, NothingWrittenOutsideTheTreeWhenASubfolderBecomesALink) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tavrik-driver-test-" + std::to_string(std::random_device{}()));
    const std::filesystem::path maps = root / "maps";
    const std::filesystem::path outside = root / "outside";
    std::filesystem::create_directories(maps / "sub");
    std::filesystem::create_directories(outside);
    for (const auto& file : {maps / "a.wpt", maps / "sub" / "x.wpt", outside / "y.wpt"})
        std::ofstream{file} << "H1\nH2\nH3\nH4\n";
    bool linked = false;
    set_before_entering([&](const std::filesystem::path& folder) {
        if (folder.filename() != "sub") return;
        std::error_code error;
        std::filesystem::remove_all(maps / "sub", error);
        std::filesystem::create_directory_symlink(std::filesystem::path{".."} / "outside", maps / "sub", error);
        linked = !error && std::filesystem::is_symlink(maps / "sub");
    });
    const run_outcome outcome = convert_files({maps}, {.quiet = true, .recursive = true});
    set_before_entering({});
    const bool wrote_outside = std::filesystem::exists(outside / "y_.wpt");
    const bool converted_inside = std::filesystem::exists(maps / "a_.wpt");
    std::filesystem::remove_all(root);
    if (!linked) GTEST_SKIP() << "a linked folder does not show itself as a link here";
    EXPECT_FALSE(wrote_outside);
    EXPECT_TRUE(converted_inside);
    EXPECT_FALSE(outcome.all_converted);  // the folder that could not be entered is said
}

#ifndef _WIN32
// A file of a folder swapped, between the listing and its opening, for
// something that is no regular file, or removed: passed over, each with its
// warning, and never read (a FIFO would wait for ever, /dev/zero never end;
// /dev/null stands for the devices here, so that a fault cannot fill the disk).
// Converting and checking alike (--check reads every file of a folder).
TEST(ConvertFiles, PassesOverWhatAFileOfAFolderBecameAfterTheListing) {
    for (const bool check : {false, true}) {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("tavrik-driver-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root);
        for (const char* name : {"a.wpt", "fifo.wpt", "gone.wpt", "device.wpt"})
            std::ofstream{root / name} << "H1\nH2\nH3\nH4\n";
        set_before_opening([](const std::filesystem::path& file) {
            if (file.filename() == "a.wpt") return;
            std::filesystem::remove(file);
            if (file.filename() == "fifo.wpt") ::mkfifo(file.c_str(), 0644);
            if (file.filename() == "device.wpt") std::filesystem::create_symlink("/dev/null", file);
        });
        testing::internal::CaptureStdout();
        const run_outcome outcome = convert_files({root}, {.check = check});
        const std::string console = testing::internal::GetCapturedStdout();
        set_before_opening({});
        const bool converted = std::filesystem::exists(root / "a_.wpt");
        const bool wrote_others =
            std::filesystem::exists(root / "fifo_.wpt") || std::filesystem::exists(root / "device_.wpt");
        std::filesystem::remove_all(root);
        const std::string folder = root.string();
        for (const std::string& warning :
             {"warning: " + folder + "/fifo.wpt: cannot be read: not a regular file (passed over)\n",
              "warning: " + folder + "/device.wpt: cannot be read: not a regular file (passed over)\n",
              "warning: " + folder + "/gone.wpt: cannot be read: No such file or directory (passed over)\n",
              std::string{check ? "checked" : "converted"} + " 1 file(s) from 1 folder(s)\n"}) {
            EXPECT_NE(console.find(warning), std::string::npos) << check << console;
        }
        EXPECT_EQ(converted, !check);
        EXPECT_FALSE(wrote_others);
        EXPECT_TRUE(outcome.all_converted) << check;
    }
}
#endif

}  // namespace
}  // namespace tavrik
