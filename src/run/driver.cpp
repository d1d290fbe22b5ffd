#include "run/driver.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "fs/descriptors.hpp"
#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "fs/interrupt.hpp"
#include "fs/output_batch.hpp"
#include "rules/messages.hpp"
#include "rules/shown_names.hpp"
#include "rules/step_report.hpp"
#include "run/console.hpp"
#include "run/file_conversion.hpp"
#include "run/plan.hpp"
#include "run/tally.hpp"

namespace tavrik {

int exit_status(const run_outcome& outcome, bool check) {
    if (!check) return outcome.all_converted ? 0 : 1;
    if (!outcome.all_converted) return 2;
    return outcome.changes_found ? 1 : 0;
}

namespace {

// One run: the steps of the plan carried out in order, the folders among
// them walked as they come, and what there is to say counted on the way.
class run {
public:
    explicit run(const run_settings& settings)
        : settings_{settings}, planner_{settings.recursive, settings.check, settings.output_folder}, tally_{settings} {}

    run_outcome convert_all(const std::vector<std::filesystem::path>& arguments) {
        if (settings_.verbose && !settings_.zone_line.empty()) print_line(settings_.zone_line);
        if (settings_.verbose && settings_.shift() != 0) print_line(shift_line(settings_.shift_text));
        // An output folder inside a folder walked is not walked.
        if (!settings_.output_folder.empty()) keep_output_folder_out();
        enter_standard_streams(!settings_.check && std::any_of(arguments.begin(), arguments.end(), is_standard_input));
        const std::vector<file_step> plan = planner_.plan_named(arguments);
        for (const file_step& step : plan) carry_out(step);
        settle_batch();
        tally_.close(std::any_of(plan.begin(), plan.end(),
                                 [](const file_step& step) { return step.what == file_step::action::folder; }));
        let_go_of_output_folder();
        return tally_.outcome();
    }

private:
    // A folder named, with its subfolders in a recursive run, as the walk
    // gives them; a folder that cannot be read is an error of its own.
    void convert_folder(const std::filesystem::path& named) {
        folder_walk& walk = planner_.walk();
        if (!walk.start(named)) return;  // entered already: named twice, or below another folder named
        while (auto visit = walk.next()) {
            if (visit->kept_out_files > 0) {
                tally_.warn(output_folder_not_entered_warning(display_name(visit->path), visit->kept_out_files));
            } else if (!visit->opened.ok()) {
                tally_.fail(cannot_read_error(display_name(visit->path), visit->opened.error));
            } else {
                convert_files_of(*visit, walk.depth());
            }
        }
        if (walk.files_found() == 0 && !walk.had_error()) tally_.warn(no_waypoint_file_warning(display_name(named)));
        if (walk.subfolders_not_entered() > 0 && !settings_.quiet)
            tally_.warn(subfolders_not_entered_note(display_name(named), walk.subfolders_not_entered()));
    }

    void convert_files_of(const folder_visit& visit, std::size_t depth) {
        tally_.folder_entered();
        // Each folder entered holds a descriptor while the walk is below it.
        if (batch_ && batch_->full(depth)) settle_batch();
        for (const auto& [name, error] : visit.listing.unreadable) {
            tally_.warn(passed_over_warning(display_name(visit.path / name), error));
        }
        std::uint64_t output_names = 0;
        for (const file_step& step : planner_.plan_folder(visit)) {
            output_names += step.what == file_step::action::named_as_output ? 1 : 0;
            carry_out(step, &visit);
        }
        if (output_names > 0 && !settings_.quiet)
            tally_.warn(output_names_passed_over_note(display_name(visit.path), output_names));
    }

    // The console's files, in every run; standard input's file where it is
    // converted (`reads_standard_input`).
    void enter_standard_streams(bool reads_standard_input) {
        if (reads_standard_input) {
            if (const auto input = regular_file_identity(standard_input())) planner_.ledger().record_input(*input);
        }
        planner_.set_console_files(regular_file_identity(standard_output_descriptor),
                                   regular_file_identity(standard_error_descriptor));
    }

    void keep_output_folder_out() {
        if (const auto identity = identity_of(file_place{settings_.output_folder}, links::followed))
            planner_.walk().keep_out(*identity);
    }

    // The folder of -o where the outputs of the files of `relative` go,
    // opened (made where missing) for the first of them.
    fs_result<int> output_folder_for(const std::filesystem::path& relative) {
        if (output_descriptor_ && output_relative_ == relative) return *output_descriptor_;
        let_go_of_output_folder();
        fs_result<int> opened = open_output_folder(settings_.output_folder, relative);
        if (!opened.ok()) return opened;
        keep_output_folder_out();
        output_descriptor_ = opened.value();
        output_relative_ = relative;
        return opened;
    }

    void let_go_of_output_folder() {
        if (output_descriptor_) close_folder(*output_descriptor_);
        output_descriptor_.reset();
    }

    // `visit`: the folder a file was found in; none for a file named.
    void carry_out(const file_step& step, const folder_visit* visit = nullptr) {
        switch (step.what) {
            case file_step::action::folder:
                convert_folder(step.path);
                return;
            case file_step::action::convert:
            case file_step::action::standard_input:
                convert(step, visit);
                return;
            default:
                report(report_of(step, visit != nullptr, settings_.verbose));
                return;
        }
    }

    void report(const step_report& report) {
        switch (report.what) {
            case step_report::kind::silent:
                return;
            case step_report::kind::note:
                tally_.note(report.line);
                return;
            case step_report::kind::detail:
                print_line(report.line);
                return;
            case step_report::kind::warning:
                tally_.warn(report.line);
                return;
            case step_report::kind::error:
                if (report.about_a_file) {
                    tally_.fail_file(report.line);
                } else {
                    tally_.fail(report.line);
                }
                return;
        }
    }

    // Where a file's output goes: beside it, from its folder's descriptor,
    // or with -o into -o's folder for its own, made where missing.
    fs_result<file_place> output_place_of(const file_step& step, const folder_visit* visit) {
        const int folder = visit != nullptr ? visit->descriptor : current_folder;
        if (step.what == file_step::action::standard_input || settings_.check || settings_.output_folder.empty())
            return file_place{step.output, folder};
        const fs_result<int> opened = output_folder_for(visit != nullptr ? visit->relative : std::filesystem::path{});
        if (!opened.ok()) return fs_result<file_place>::failed(opened.error());
        return file_place{step.output, opened.value()};
    }

    // What the conversion is given, with the lines it prints of the records
    // as it finds them, so that memory stays the same for any number of
    // them. A check shows each stamp carried, as it shows each date field
    // that would change; -v each record left unchanged too.
    conversion_settings conversion_for(const shown_file& file) {
        conversion_settings conversion{.reading = settings_.reading,
                                       .on_finding = {},
                                       .buffers = &buffers_,
                                       .compare = settings_.check,
                                       .start_threads = start_without_interrupts};
        const bool verbose = settings_.verbose;
        if (verbose || (settings_.check && !settings_.quiet)) {
            conversion.on_finding = [&file, verbose, this](record_finding finding, std::uint64_t line_number,
                                                           std::string_view stamp_text) {
                if (verbose || kind_of(finding).shown_by_check)
                    print_line(
                        record_finding_line(file.input(), finding, line_number, stamp_text, settings_.zone_name()));
            };
        }
        if (settings_.check && !settings_.quiet) {
            conversion.on_changed = [this, &file](std::uint64_t line_number, std::string_view old_field,
                                                  std::string_view new_field) {
                tally_.warn(changed_record_line(file.input(), line_number, old_field, new_field));
            };
        }
        return conversion;
    }

    // The one choice of a file's source and sink: a file or standard input,
    // into an output or, in a check, into nothing.
    file_result converted(const file_step& step, const file_place& output_place, const conversion_settings& conversion,
                          const folder_visit* visit) {
        const bool in_folder = visit != nullptr;
        const file_place input_place{step.path, in_folder ? visit->descriptor : current_folder};
        if (step.what == file_step::action::standard_input)
            return settings_.check ? check_standard_input(conversion) : convert_standard_input(conversion);
        if (settings_.check) return check_waypoint_file(input_place, conversion, in_folder);
        return convert_waypoint_file(
            input_place, output_place, conversion,
            {.batch = batch_.get(),
             .ledger = &planner_.ledger(),
             .in_folder = in_folder,
             .output_met_again = step.output_may_be_met_again && (!in_folder || !settings_.output_folder.empty())});
    }

    void convert(const file_step& step, const folder_visit* visit) {
        const shown_file file{step};
        const fs_result<file_place> output_place = output_place_of(step, visit);
        if (!output_place.ok()) {
            tally_.fail_file(cannot_write_error(file.output(), output_place.error()));
            return;
        }
        const conversion_settings conversion = conversion_for(file);
        tally_.count_file(converted(step, output_place.value(), conversion, visit), file, visit != nullptr);
        if (batch_ && batch_->full(planner_.walk().depth())) settle_batch();
    }

    // The outputs waiting in the batch made durable and renamed; each that
    // fails is not converted after all, its earlier output kept.
    void settle_batch() {
        if (!batch_) return;
        for (const auto& [output, error] : batch_->settle()) tally_.output_lost(output, error);
    }

    const run_settings& settings_;
    run_planner planner_;
    run_tally tally_;
    // Allocated once for all the files of the run.
    conversion_buffers buffers_;
    std::unique_ptr<output_batch> batch_ = batch_for_this_system();  // nothing where the system has none
    std::optional<int> output_descriptor_;                           // -o's folder for the files of output_relative_
    std::filesystem::path output_relative_;
};

}  // namespace

run_outcome convert_files(const std::vector<std::filesystem::path>& arguments, const run_settings& settings) {
    return run{settings}.convert_all(arguments);
}

}  // namespace tavrik
