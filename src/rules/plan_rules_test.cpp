#include "rules/plan_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrik {
namespace {

using action = file_step::action;

// A file of a group as the page keys it, by its path; its output beside it
// unless another is named.
plan_candidate candidate(const std::string& path, const std::string& output = "") {
    const std::string written = output.empty() ? path.substr(0, path.size() - 4) + "_.wpt" : output;
    return {path, written, page_path_key(path), page_path_key(written)};
}

struct planned_step {
    action what;
    std::string other;
    friend bool operator==(const planned_step&, const planned_step&) = default;
};

std::vector<planned_step> plan_of(const std::vector<plan_candidate>& files, plan_context context = {}) {
    group_plan plan{std::move(context)};
    for (const plan_candidate& file : files)
        if (plan.has_output_name(file.path)) plan.add(file);
    const std::vector<file_step> finished = std::move(plan).finish();
    std::vector<planned_step> steps(finished.size());
    std::transform(finished.begin(), finished.end(), steps.begin(), [](const file_step& step) {
        return planned_step{step.what, step.other_file.string()};
    });
    return steps;
}

// The group's rules, each where the order of the files cannot hide it: an
// output that comes before or after its input, two files of one output, a
// name too short, an output that is the file itself.
TEST(GroupPlan, PlansEachFileOfAGroupByItsRules) {
    const struct {
        const char* what;
        std::vector<plan_candidate> files;
        std::vector<planned_step> expected;
    } cases[] = {
        {"an output after its input",
         {candidate("a.wpt"), candidate("a_.wpt")},
         {{action::convert, ""}, {action::output_of_another, "a.wpt"}}},
        {"an output before its input",
         {candidate("a_.wpt"), candidate("a.wpt")},
         {{action::output_of_another, "a.wpt"}, {action::convert, ""}}},
        {"two files of one output: the first keeps it",
         {candidate("trip.wpt"), candidate("trip.txt")},
         {{action::convert, ""}, {action::same_output, "trip.wpt"}}},
        {"a name too short",
         {candidate("abc", "abc_.wpt"), candidate("b.wpt")},
         {{action::name_too_short, ""}, {action::convert, ""}}},
        {"an output that is the file itself", {candidate("x.wpt", "x.wpt")}, {{action::output_is_itself, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(plan_of(c.files), c.expected) << c.what;
}

// What the group is told of besides its files: the console's file, a
// folder's walk that passes over the names of outputs, a file a folder of
// the run writes, and an output kept by a file planned before.
TEST(GroupPlan, HoldsTheFilesToWhatItKnowsBesides) {
    EXPECT_EQ(plan_of({candidate("a.wpt")}, {.standard_output = page_path_key("a_.wpt")}),
              (std::vector<planned_step>{{action::output_is_standard_output, ""}}));
    EXPECT_EQ(plan_of({candidate("a.wpt")}, {.standard_error = page_path_key("a_.wpt")}),
              (std::vector<planned_step>{{action::output_is_standard_error, ""}}));
    EXPECT_EQ(plan_of({candidate("f/x_.wpt")}, {.passes_over_output_names = true}),
              (std::vector<planned_step>{{action::named_as_output, ""}}));
    EXPECT_EQ(plan_of({candidate("f/x_.wpt")}), (std::vector<planned_step>{{action::convert, ""}}))
        << "named as outputs are, given alone";
    EXPECT_EQ(
        plan_of({candidate("x_.wpt")},
                {.written_in_folder = [](const std::filesystem::path& path) -> std::optional<std::filesystem::path> {
                    if (path == "x_.wpt") return std::filesystem::path{"maps/x.wpt"};
                    return std::nullopt;
                }}),
        (std::vector<planned_step>{{action::output_of_another, "maps/x.wpt"}}));
    const std::unordered_map<file_key, std::filesystem::path> taken{{page_path_key("trip_.wpt"), "other/trip.wpt"}};
    EXPECT_EQ(plan_of({candidate("trip.wpt", "trip_.wpt")}, {.taken = &taken}),
              (std::vector<planned_step>{{action::same_output, "other/trip.wpt"}}));
}

// Beside the file, or under -o's folder at the place of the file's folder
// below the folder named.
TEST(OutputDestination, IsBesideTheFileOrBelowTheOutputFolder) {
    EXPECT_EQ(output_destination("maps/trip.wpt", ""), std::filesystem::path{"maps/trip_.wpt"});
    EXPECT_EQ(output_destination("maps/trip.wpt", "out"), std::filesystem::path{"out/trip_.wpt"});
    EXPECT_EQ(output_destination("maps/2019/trip.wpt", "out", "2019"), std::filesystem::path{"out/2019/trip_.wpt"});
}

}  // namespace
}  // namespace tavrik
