#include "run/plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// A folder of its own for a test, removed again at its end.
struct scratch_folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tavrik-driver-test-" + std::to_string(std::random_device{}()));
    scratch_folder() { std::filesystem::create_directory(path); }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

TEST(PlanRun, EachFileOnceAndNoOutputOfAnotherFileNamed) {
    const scratch_folder folder;
    const auto in = [&folder](const char* name) { return folder.path / name; };
    for (const char* name : {"trip.wpt", "trip_.wpt", "other.wpt"}) std::ofstream{in(name)} << "x";
    using action = file_step::action;
    const struct {
        std::vector<std::filesystem::path> arguments;
        std::vector<file_step> plan;
    } cases[] = {
        {{in("trip.wpt"), folder.path / "." / "trip.wpt", in("other.wpt"), in("trip.wpt")},
         {{action::convert, in("trip.wpt"), {}}, {action::convert, in("other.wpt"), {}}}},
        // The output of a file named, before or after it.
        {{in("trip_.wpt"), in("trip.wpt")},
         {{action::output_of_another, in("trip_.wpt"), in("trip.wpt")}, {action::convert, in("trip.wpt"), {}}}},
        {{in("trip.wpt"), in("trip_.wpt")},
         {{action::convert, in("trip.wpt"), {}}, {action::output_of_another, in("trip_.wpt"), in("trip.wpt")}}},
        // Named alone, an output is a file like any other.
        {{in("trip_.wpt")}, {{action::convert, in("trip_.wpt"), {}}}},
        // A file that does not exist is still the file its path names.
        {{in("gone.wpt"), in("gone.wpt"), in("gone_.wpt")},
         {{action::convert, in("gone.wpt"), {}}, {action::output_of_another, in("gone_.wpt"), in("gone.wpt")}}},
        {{in("abc"), in("trip.wpt")}, {{action::name_too_short, in("abc"), {}}, {action::convert, in("trip.wpt"), {}}}},
        // Two files with one output: the first named keeps it.
        {{in("trip.wpt"), in("trip.txt"), folder.path / "." / "trip.dat"},
         {{action::convert, in("trip.wpt"), {}},
          {action::same_output, in("trip.txt"), in("trip.wpt")},
          {action::same_output, folder.path / "." / "trip.dat", in("trip.wpt")}}},
        // A file skipped as the output of another gives no output of its own.
        {{in("trip.wpt"), in("trip_.wpt"), in("trip_.txt")},
         {{action::convert, in("trip.wpt"), {}},
          {action::output_of_another, in("trip_.wpt"), in("trip.wpt")},
          {action::convert, in("trip_.txt"), {}}}},
        // Standard input, anywhere among the files.
        {{in("trip.wpt"), "-"}, {{action::convert, in("trip.wpt"), {}}, {action::standard_input, "-", {}}}},
    };
    for (const auto& [arguments, plan] : cases) {
        const std::vector<file_step> planned = plan_run(arguments);
        ASSERT_EQ(planned.size(), plan.size()) << arguments[0];
        for (std::size_t step = 0; step < plan.size(); ++step) {
            EXPECT_EQ(planned[step].what, plan[step].what) << arguments[0] << " step " << step;
            EXPECT_EQ(planned[step].path, plan[step].path) << arguments[0] << " step " << step;
            EXPECT_EQ(planned[step].other_file, plan[step].other_file) << arguments[0] << " step " << step;
        }
    }
}

// An output is kept in the ledger once written only where another output
// of the run may come to its file by another name: names that fold
// together (x_.wpt and X_.wpt on a FAT card), a name beyond ASCII, which a
// file system may fold by rules of its own, a folder named or -o.
TEST(PlanRun, KeepsAnOutputWhereAnotherMayMeetItByAnotherName) {
    const scratch_folder folder;
    const auto in = [&folder](const char* name) { return (folder.path / name).string(); };
    const struct {
        std::vector<std::filesystem::path> arguments;
        std::filesystem::path output_folder;
        std::vector<bool> met_again;
    } cases[] = {
        {{in("a.wpt"), in("b.wpt")}, {}, {false, false}},
#ifdef _WIN32
        // Windows' plan compares names as the file system does: one output.
        {{in("x.wpt"), in("X.txt"), in("y.wpt")}, {}, {false, false}},
#else
        {{in("x.wpt"), in("X.txt"), in("y.wpt")}, {}, {true, true, false}},
        {{in("x.wpt"), folder.path / "." / "X.txt"}, {}, {true, true}},
#endif
        {{in("\xc3\xa9t\xc3\xa9.wpt"), in("b.wpt")}, {}, {true, false}},
        {{in("a.wpt"), in("b.wpt")}, folder.path / "out", {true, true}},
        {{in("a.wpt"), folder.path}, {}, {true}},
    };
    for (const auto& [arguments, output_folder, met_again] : cases) {
        run_planner planner{false, false, output_folder};
        const std::vector<file_step> planned = planner.plan_named(arguments);
        std::vector<bool> planned_met_again;
        for (const file_step& step : planned) {
            if (step.what == file_step::action::convert) planned_met_again.push_back(step.output_may_be_met_again);
        }
        EXPECT_EQ(planned_met_again, met_again) << arguments[0] << " " << arguments[1];
    }
}

// A folder's files meet the files named: a file named is converted at its
// place among the names, and an output a file named writes is its own.
TEST(PlanFolder, FilesOfAFolderWithTheFilesNamed) {
    const scratch_folder folder;
    const auto in = [&folder](const char* name) { return folder.path / name; };
    for (const char* name : {"trip.wpt", "trip_.wpt", "hut.wpt", "hut_.wpt", "camp.wpt"}) {
        std::ofstream{in(name)} << "x";
    }
    using action = file_step::action;
    const auto listed = [](std::initializer_list<const char*> given) {
        return folder_listing{{given.begin(), given.end()}, {}, {}};
    };
    run_planner planner;
    const std::vector<file_step> named = planner.plan_named({in("trip.wpt"), folder.path, in("camp.txt")});
    ASSERT_EQ(named.size(), 3U);
    EXPECT_EQ(named[1].what, action::folder);
    const std::vector<file_step> planned = planner.plan_folder(
        {folder.path, {}, current_folder, listed({"camp.wpt", "hut.wpt", "hut_.wpt", "trip.wpt", "trip_.wpt"})});
    const std::vector<file_step> expected{
        {action::same_output, in("camp.wpt"), in("camp.txt")},
        {action::convert, in("hut.wpt"), {}},
        {action::output_of_another, in("hut_.wpt"), in("hut.wpt")},
        {action::output_of_another, in("trip_.wpt"), in("trip.wpt")},
    };
    ASSERT_EQ(planned.size(), expected.size());
    for (std::size_t step = 0; step < expected.size(); ++step) {
        EXPECT_EQ(planned[step].what, expected[step].what) << step;
        EXPECT_EQ(planned[step].path, expected[step].path) << step;
        EXPECT_EQ(planned[step].other_file, expected[step].other_file) << step;
    }
}

// A file named that a waypoint file of a folder of the run writes is left
// alone, whether the folder is named or, with -r, lies below one named.
TEST(PlanFolder, AFileNamedThatAFolderOfTheRunWrites) {
    const scratch_folder folder;
    std::filesystem::create_directories(folder.path / "maps" / "2019");
    const std::filesystem::path output = folder.path / "maps" / "2019" / "trip_.wpt";
    for (const char* name : {"trip.wpt", "trip_.wpt"}) std::ofstream{folder.path / "maps" / "2019" / name} << "x";
    using action = file_step::action;
    const struct {
        bool recursive;
        std::filesystem::path folder;
        action what;
    } cases[] = {
        {false, folder.path / "maps" / "2019", action::output_of_another},
        {false, folder.path / "maps", action::convert},
        {true, folder.path / "maps", action::output_of_another},
        {true, folder.path / "maps" / "2019" / "..", action::output_of_another},
    };
    for (const auto& [recursive, named_folder, what] : cases) {
        const std::vector<file_step> planned = run_planner{recursive}.plan_named({output, named_folder});
        ASSERT_EQ(planned.size(), 2U) << named_folder;
        EXPECT_EQ(planned[0].what, what) << named_folder << " recursive " << recursive;
    }
}

#ifndef _WIN32
// Two names of one file merge only when they also give one output.
TEST(PlanRun, NamesOfOneFileMergeOnlyWithOneOutput) {
    const scratch_folder folder;
    const std::filesystem::path e1 = folder.path / "e1";
    const std::filesystem::path e2 = folder.path / "e2";
    std::filesystem::create_directories(e1);
    std::filesystem::create_directory_symlink("e1", e2);
    std::ofstream{e1 / "x.wpt"} << "x";
    std::filesystem::create_symlink("x.wpt", e1 / "link.wpt");
    std::filesystem::create_hard_link(e1 / "x.wpt", e1 / "hard.wpt");
    std::filesystem::create_directory(folder.path / "e3");
    std::filesystem::create_symlink("../e1/x.wpt", folder.path / "e3" / "y.wpt");
    using action = file_step::action;
    const struct {
        std::vector<std::filesystem::path> arguments;
        std::vector<action> plan;
    } cases[] = {
        // Through a linked folder: the same file and the same output.
        {{e1 / "x.wpt", e2 / "x.wpt"}, {action::convert}},
        // A link or a hard link beside it, a link in another folder: outputs of their own.
        {{e1 / "x.wpt", e1 / "link.wpt", e1 / "hard.wpt"}, {action::convert, action::convert, action::convert}},
        {{e1 / "x.wpt", folder.path / "e3" / "y.wpt"}, {action::convert, action::convert}},
    };
    for (const auto& [arguments, plan] : cases) {
        const std::vector<file_step> planned = plan_run(arguments);
        ASSERT_EQ(planned.size(), plan.size()) << arguments[1];
        for (std::size_t step = 0; step < plan.size(); ++step) EXPECT_EQ(planned[step].what, plan[step]) << step;
    }
}

// A file that is a link to its own output would be replaced by it.
TEST(PlanRun, AFileWhoseOutputIsTheFileItself) {
    const scratch_folder folder;
    std::ofstream{folder.path / "x_.wpt"} << "x";
    std::filesystem::create_symlink("x_.wpt", folder.path / "x.wpt");
    const std::vector<file_step> planned = plan_run({folder.path / "x.wpt", folder.path / "x.wpt"});
    ASSERT_EQ(planned.size(), 1U);
    EXPECT_EQ(planned[0].what, file_step::action::output_is_itself);
    // Its output is no file to convert, whatever becomes of it: named, and
    // in a folder alike.
    const std::vector<file_step> both = plan_run({folder.path / "x.wpt", folder.path / "x_.wpt"});
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[1].what, file_step::action::output_of_another);
    EXPECT_EQ(both[1].other_file, folder.path / "x.wpt");
    run_planner planner;
    const std::vector<file_step> found =
        planner.plan_folder({folder.path, {}, current_folder, folder_listing{{"x.wpt", "x_.wpt"}, {}, {}}});
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0].what, file_step::action::output_is_itself);
    EXPECT_EQ(found[1].what, file_step::action::output_of_another);
}

// The output replaces a link at its path instead of writing through it: a
// file whose output path links back to it is no output of its own.
TEST(PlanRun, AnOutputPathThatLinksToTheInput) {
    const scratch_folder folder;
    std::ofstream{folder.path / "trip.wpt"} << "x";
    std::filesystem::create_symlink("trip.wpt", folder.path / "trip_.wpt");
    const std::vector<file_step> planned = plan_run({folder.path / "trip.wpt"});
    ASSERT_EQ(planned.size(), 1U);
    EXPECT_EQ(planned[0].what, file_step::action::convert);
}
#endif

}  // namespace
}  // namespace tavrik
