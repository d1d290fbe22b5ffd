/*
 * Turns the result of each file into printed lines, counters and the run's outcome. An error about
 * a file passes from fail_file through fail to warn, so it prints once, sets both outcome flags
 * and counts one file not converted. The summary reads the counters, so close belongs after the
 * last count_file and output_lost.
 */
#include "run/tally.hpp"

#include "rules/messages.hpp"
#include "rules/shown_names.hpp"
#include "run/console.hpp"

namespace tavrik {

// step_ is a reference, so the step must outlive this object.
const std::string& shown_file::input() const {
    if (!input_) {
        input_ = step_.what == file_step::action::standard_input ? std::string{standard_input_name}
                                                                 : display_name(step_.path);
    }
    return *input_;
}

const std::string& shown_file::output() const {
    if (!output_) {
        output_ = step_.what == file_step::action::standard_input ? std::string{standard_output_name}
                                                                  : display_name(step_.output);
    }
    return *output_;
}

void run_tally::warn(const std::string& line) {
    print_line(line);
    outcome_.has_something_to_say = true;
}

void run_tally::fail(const std::string& line) {
    warn(line);
    outcome_.all_converted = false;
}

void run_tally::fail_file(const std::string& line) {
    fail(line);
    ++not_converted_;
}

void run_tally::note(const std::string& line) {
    if (!settings_.quiet) print_line(line);
}

void run_tally::count_file(const file_result& result, const shown_file& file, bool in_folder) {
    // Gone since its folder was listed, or swapped for a FIFO or a device: no file of the run.
    if (result.not_regular) {
        warn(not_regular_file_warning(file.input()));
        return;
    }
    // A vanished file that was named directly goes on to the error test instead.
    if (in_folder && result.gone_errno != 0) {
        warn(passed_over_warning(file.input(), result.gone_errno));
        return;
    }
    if (!result.error.empty()) {
        fail_file(result.error);
        return;
    }
    ++converted_;
    for (const std::string& warning : conversion_warnings(file.input(), result.summary, settings_.zone_name()))
        warn(warning);
    if (result.summary.changed_records > 0) {
        outcome_.changes_found = true;
        // Counts files, not records: five changed records in one file add 1.
        ++would_change_;
        warn(would_change_line(file.input(), result.summary.changed_records));
    }
    if (settings_.verbose && !settings_.check)
        print_line(converted_line(file.input(), file.output(), result.summary.converted_records));
}

void run_tally::output_lost(const std::filesystem::path& output, int error) {
    fail(cannot_write_error(display_name(output), error));
    // Takes back what count_file counted: 3 converted and 0 not become 2 and 1. Without that
    // earlier count, the unsigned counter would wrap below zero.
    --converted_;
    ++not_converted_;
}

void run_tally::close(bool named_a_folder) {
    if (!named_a_folder || settings_.quiet) return;
    // Printed through warn, the summary sets has_something_to_say even when no file failed.
    warn(settings_.check ? checked_summary_line(converted_, folders_, would_change_, not_converted_)
                         : folders_summary_line(converted_, folders_, not_converted_));
}

}  // namespace tavrik
