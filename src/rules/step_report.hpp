#pragma once

// What a step of a plan that converts no file tells, one rule for the
// command and the page: the line, and how it counts.

#include <string>

#include "rules/plan_rules.hpp"

namespace tavrik {

struct step_report {
    enum class kind {
        silent,   // nothing to tell: a file to convert, a folder, or one the folder's note counts
        note,     // a line that asks nothing of the user, which -q leaves out
        detail,   // a line of -v, which -q does not leave out
        warning,  // a line about a file passed over
        error,    // the run fails for it
    };
    kind what = kind::silent;
    std::string line{};
    // An error about a file, counted among those not converted; a pattern
    // that matches nothing is none.
    bool about_a_file = true;
};

// `in_folder`: the step is of a file found in a folder, where an earlier
// output is told of only with -v (`verbose`): a rerun over a folder meets
// every earlier output, and the user need do nothing about any.
step_report report_of(const file_step& step, bool in_folder, bool verbose);

}  // namespace tavrik
