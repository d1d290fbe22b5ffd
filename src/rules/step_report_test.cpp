#include "rules/step_report.hpp"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// How each step that converts nothing counts, named or in a folder.
TEST(StepReport, TellsEachStepAsTheCommandAndThePageDo) {
    using action = file_step::action;
    using kind = step_report::kind;
    const struct {
        action what;
        bool in_folder;
        bool verbose;
        kind told;
        bool about_a_file;
    } cases[] = {
        {action::output_of_another, false, false, kind::note, true},
        {action::output_of_another, true, false, kind::silent, true},  // a rerun over a folder meets every one
        {action::output_of_another, true, true, kind::detail, true},
        {action::is_standard_output, false, false, kind::error, true},
        {action::is_standard_error, true, false, kind::warning, true},
        {action::no_match, false, false, kind::error, false},  // a pattern, no file
        {action::same_output, true, false, kind::error, true},
        {action::name_too_short, false, false, kind::error, true},
        {action::named_as_output, true, true, kind::silent, true},  // the folder's note counts it
        {action::convert, false, true, kind::silent, true},
    };
    for (const auto& c : cases) {
        const step_report report =
            report_of({c.what, "maps/trip_.wpt", "maps/trip.wpt", "maps/trip__.wpt"}, c.in_folder, c.verbose);
        EXPECT_EQ(report.what, c.told) << static_cast<int>(c.what) << " " << c.in_folder << c.verbose;
        EXPECT_EQ(report.about_a_file, c.about_a_file) << static_cast<int>(c.what);
        EXPECT_EQ(report.line.empty(), c.told == kind::silent) << static_cast<int>(c.what);
    }
}

}  // namespace
}  // namespace tavrik
