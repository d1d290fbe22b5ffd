#include "driver.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "console.hpp"
#include "fs/descriptors.hpp"
#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "fs/interrupt.hpp"
#include "fs/output_file.hpp"
#include "rules/messages.hpp"
#include "rules/shown_names.hpp"
#include "rules/step_report.hpp"
#include "tally.hpp"

namespace tavrik {
namespace {

// The permissions of a new copy, as cp gives them: the input's, less the
// umask that creating the file applies; with the owner's write added, so
// that a read-only input gives an output the next run may replace.
std::filesystem::perms permissions_of(const descriptor_source& input) {
    constexpr auto read_write = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (input.permissions() == std::filesystem::perms::unknown) return read_write;
    return input.permissions() | std::filesystem::perms::owner_write;
}

// A write refused by what stands at the output's name says what it is.
std::string write_error(const file_place& input_place, const file_place& output_place, const pending_output& output,
                        int error) {
    const std::string output_name = display_name(output_place.path);
    switch (output.refusal.refused) {
        case output_refusal::read_only:
            return read_only_output_error(output_name, error);
        case output_refusal::input_of_run:
            return output_is_input_error(display_name(input_place.path), output_name);
        case output_refusal::output_of_run:
            return same_output_error(display_name(input_place.path), display_name(output.refusal.standing_source),
                                     output_name);
        case output_refusal::none:
            break;
    }
    return cannot_write_error(output_name, error);
}

std::function<void(const std::filesystem::path&)>& before_opening() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// The input opened; `in_folder`: found in a folder, where only a regular file is read.
struct opened_input {
    int descriptor = -1;
    file_result failure;  // when it is not to be read
};
// A file found in a folder that, once open, is no regular file is let go
// of unread: passed over.
bool passed_over_unread(const descriptor_source& source, int descriptor, bool in_folder) {
    if (!in_folder || source.regular()) return false;
    close_descriptor(descriptor);
    return true;
}

opened_input open_input(const file_place& input_place, bool in_folder) {
    if (in_folder && before_opening()) before_opening()(input_place.path);
    const fs_result<int> input = open_for_reading(input_place, in_folder);
    if (!input.ok()) {
        const int error = input.error();
        return {-1, {cannot_read_error(display_name(input_place.path), error), {}, error == ENOENT ? error : 0}};
    }
    return {input.value(), {}};
}

// Standard input converted into `sink` as it arrives, on one thread,
// whatever stands behind it.
file_result from_standard_input(byte_sink& sink, const conversion_settings& settings) {
    descriptor_source source{standard_input()};
    conversion_settings streamed = settings;
    streamed.tuning.way = conversion_way::serial;
    const conversion_summary summary = convert_bytes(source, sink, streamed);
    if (source.error() != 0) return {cannot_read_error(standard_input_name, source.error()), {}};
    if (sink.error() != 0) return {cannot_write_error(standard_output_name, sink.error()), {}};
    // What was written stays written: the error follows it.
    if (source.changed_since_opened()) return {changed_while_read_error(standard_input_name), {}};
    return {{}, summary};
}

}  // namespace

namespace {

// Why a conversion that ran to its end gives no output: its input or its
// output failed, or its input changed while it was read; empty when none.
std::string failure_of(const file_place& input_place, const file_place& output_place, const descriptor_source& source,
                       const descriptor_sink& sink, bool changed) {
    if (source.error() != 0) return cannot_read_error(display_name(input_place.path), source.error());
    if (sink.error() != 0) return cannot_write_error(display_name(output_place.path), sink.error());
    if (changed) return changed_while_read_error(display_name(input_place.path));
    return {};
}

// The complete output takes its name, judged by the run's ledger, which
// keeps what it wrote where another output may come to it.
file_result take_name(pending_output& output, const file_place& input_place, const file_place& output_place,
                      const file_context& context) {
    const bool recorded = context.ledger != nullptr && context.output_met_again;
    const auto written = recorded ? regular_file_identity(output.descriptor) : std::nullopt;
    standing_judge judge;
    if (context.ledger != nullptr) {
        judge = [&ledger = *context.ledger](const file_identity& standing) { return ledger.verdict_on(standing); };
    }
    if (const fs_status finished = finish_output(output, output_place, context.batch, judge); !finished.ok())
        return {write_error(input_place, output_place, output, finished.error), {}};
    if (recorded) {
        if (written) context.ledger->record_output(*written, input_place.path);
        if (output.replaced) context.ledger->record_output(*output.replaced, input_place.path);
    }
    return {};
}

}  // namespace

file_result convert_waypoint_file(const file_place& input_place, const file_place& output_place,
                                  const conversion_settings& settings, const file_context& context) {
    const opened_input opened = open_input(input_place, context.in_folder);
    if (opened.descriptor < 0) return opened.failure;
    const int input = opened.descriptor;
    descriptor_source source{input};
    if (passed_over_unread(source, input, context.in_folder)) return {{}, {}, 0, true};
    if (context.ledger != nullptr && source.identity()) context.ledger->record_input(*source.identity());
    pending_output output;
    if (const fs_status started = start_output(output_place, permissions_of(source), output); !started.ok()) {
        close_descriptor(input);
        return {write_error(input_place, output_place, output, started.error), {}};
    }
    descriptor_sink sink{output.descriptor};
    const conversion_summary summary = convert_bytes(source, sink, settings);
    const bool changed = source.changed_since_opened();
    // Closed before the rename: the output path may lead to the input itself.
    close_descriptor(input);
    // A failure leaves no output: it abandons itself.
    if (std::string failure = failure_of(input_place, output_place, source, sink, changed); !failure.empty())
        return {std::move(failure), {}};
    if (file_result named = take_name(output, input_place, output_place, context); !named.error.empty()) return named;
    return {{}, summary};
}

file_result check_waypoint_file(const file_place& input_place, const conversion_settings& settings, bool in_folder) {
    const opened_input opened = open_input(input_place, in_folder);
    if (opened.descriptor < 0) return opened.failure;
    const int input = opened.descriptor;
    descriptor_source source{input};
    if (passed_over_unread(source, input, in_folder)) return {{}, {}, 0, true};
    no_sink nothing;
    const conversion_summary summary = convert_bytes(source, nothing, settings);
    const bool changed = source.changed_since_opened();
    close_descriptor(input);
    if (source.error() != 0) return {cannot_read_error(display_name(input_place.path), source.error()), {}};
    if (changed) return {changed_while_read_error(display_name(input_place.path)), {}};
    return {{}, summary};
}

file_result check_standard_input(const conversion_settings& settings) {
    no_sink nothing;
    return from_standard_input(nothing, settings);
}

int exit_status(const run_outcome& outcome, bool check) {
    if (!check) return outcome.all_converted ? 0 : 1;
    if (!outcome.all_converted) return 2;
    return outcome.changes_found ? 1 : 0;
}

file_result convert_standard_input(const conversion_settings& settings) {
    // Appending to the file it reads, the conversion would never end.
    const auto input = regular_file_identity(standard_input());
    if (input && input == regular_file_identity(standard_output())) return {same_stream_error(), {}};
    descriptor_sink sink{standard_output()};
    return from_standard_input(sink, settings);
}

namespace {

// One run: the steps of the plan carried out in order, the folders among
// them walked as they come, and what there is to say counted on the way.
class run {
public:
    explicit run(const run_settings& settings)
        : settings_{settings}, planner_{settings.recursive, settings.check, settings.output_folder}, tally_{settings} {}

    run_outcome convert_all(const std::vector<std::filesystem::path>& arguments) {
        if (settings_.verbose && settings_.shift != 0) print_line(shift_line(settings_.shift));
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
                tally_.say(output_folder_not_entered_warning(display_name(visit->path), visit->kept_out_files));
            } else if (!visit->opened.ok()) {
                tally_.fail(cannot_read_error(display_name(visit->path), visit->opened.error));
            } else {
                convert_files_of(*visit, walk.depth());
            }
        }
        if (walk.files_found() == 0 && !walk.had_error()) tally_.say(no_waypoint_file_warning(display_name(named)));
        if (walk.subfolders_not_entered() > 0 && !settings_.quiet)
            tally_.say(subfolders_not_entered_note(display_name(named), walk.subfolders_not_entered()));
    }

    void convert_files_of(const folder_visit& visit, std::size_t depth) {
        tally_.folder_entered();
        // Each folder entered holds a descriptor while the walk is below it.
        if (batch_ && batch_->full(depth)) settle_batch();
        for (const auto& [name, error] : visit.listing.unreadable) {
            tally_.say(passed_over_warning(display_name(visit.path / name), error));
        }
        std::uint64_t output_names = 0;
        for (const file_step& step : planner_.plan_folder(visit)) {
            output_names += step.what == file_step::action::named_as_output ? 1 : 0;
            carry_out(step, &visit);
        }
        if (output_names > 0 && !settings_.quiet)
            tally_.say(output_names_passed_over_note(display_name(visit.path), output_names));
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
                tell(report_of(step, visit != nullptr, settings_.verbose));
                return;
        }
    }

    void tell(const step_report& report) {
        switch (report.what) {
            case step_report::kind::silent:
                return;
            case step_report::kind::note:
                tally_.tell(report.line);
                return;
            case step_report::kind::detail:
                print_line(report.line);
                return;
            case step_report::kind::warning:
                tally_.say(report.line);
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
        conversion_settings conversion{.forms = settings_.forms,
                                       .on_record_note = {},
                                       .buffers = &buffers_,
                                       .shift = settings_.shift,
                                       .compare = settings_.check,
                                       .start_threads = start_without_interrupts};
        const bool verbose = settings_.verbose;
        if (verbose || (settings_.check && !settings_.quiet)) {
            conversion.on_record_note = [&file, verbose](record_note note, std::uint64_t line_number,
                                                         std::string_view stamp_text) {
                if (verbose || note == record_note::carried)
                    print_line(record_note_line(file.input(), note, line_number, stamp_text));
            };
        }
        if (settings_.check && !settings_.quiet) {
            conversion.on_changed = [this, &file](std::uint64_t line_number, std::string_view old_field,
                                                  std::string_view new_field) {
                tally_.say(changed_record_line(file.input(), line_number, old_field, new_field));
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

void set_before_opening(std::function<void(const std::filesystem::path&)> hook) { before_opening() = std::move(hook); }

}  // namespace tavrik
