/*
 * Turns one planned step into the line told about it and how that line counts, by a single switch
 * on the step's action. Being in a folder changes the result for earlier outputs and the console's
 * files, and verbose for the earlier outputs alone. Steps with nothing to tell return a default
 * report, silent and with an empty line.
 */
#include "rules/step_report.hpp"

#include "rules/messages.hpp"
#include "rules/shown_names.hpp"

namespace tavrik {

step_report report_of(const file_step& step, bool in_folder, bool verbose) {
    using action = file_step::action;
    using kind = step_report::kind;
    // Called only where a line is made, so silent steps convert no path.
    const auto name = [&step] { return display_name(step.path); };
    switch (step.what) {
        case action::no_match:
            // The false clears about_a_file; the other errors leave it at its default, true.
            return {kind::error, no_match_error(name()), false};
        case action::name_too_short:
            return {kind::error, short_name_error(name())};
        case action::output_of_another:
            if (in_folder && !verbose) return {};
            return {in_folder ? kind::detail : kind::note,
                    output_of_another_note(name(), display_name(step.other_file))};
        case action::output_is_itself:
            return {kind::error, output_is_itself_error(name(), display_name(step.output))};
        case action::same_output:
            return {kind::error, same_output_error(name(), display_name(step.other_file), display_name(step.output))};
        case action::output_is_standard_output:
            return {kind::error, output_is_standard_output_error(name(), display_name(step.output))};
        case action::output_is_standard_error:
            return {kind::error, output_is_standard_error_error(name(), display_name(step.output))};
        case action::is_standard_output:
        case action::is_standard_error: {
            // Read, it would take in what this run prints, and go on without end.
            const std::string_view stream =
                step.what == action::is_standard_output ? standard_output_name : standard_error_name;
            if (in_folder) return {kind::warning, is_console_file_warning(name(), stream)};
            return {kind::error, is_console_file_error(name(), stream)};
        }
        case action::named_as_output:  // counted in the note after its folder's files
        case action::folder:
        case action::convert:
        case action::standard_input:
            return {};
    }
    // Reached only by a value outside the enumerators; with no default label above, compilers can
    // warn of a new action left out.
    return {};
}

}  // namespace tavrik
