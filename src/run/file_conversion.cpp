#include "run/file_conversion.hpp"

#include <cerrno>
#include <optional>
#include <utility>

#include "fs/descriptors.hpp"
#include "fs/file_identity.hpp"
#include "rules/messages.hpp"
#include "rules/shown_names.hpp"

namespace tavrik {
namespace {

// What a file's conversion comes to, each by its name.
file_result failed(std::string error) { return {.error = std::move(error), .summary = {}}; }
file_result converted(const conversion_summary& summary) { return {.error = {}, .summary = summary}; }
file_result passed_over() { return {.error = {}, .summary = {}, .gone_errno = 0, .not_regular = true}; }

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
    close_input(descriptor);
    return true;
}

opened_input open_input(const file_place& input_place, bool in_folder) {
    if (in_folder && before_opening()) before_opening()(input_place.path);
    const fs_result<int> input = open_for_reading(input_place, in_folder);
    if (!input.ok()) {
        const int error = input.error();
        return {.descriptor = -1,
                .failure = {.error = cannot_read_error(display_name(input_place.path), error),
                            .summary = {},
                            .gone_errno = error == ENOENT ? error : 0}};
    }
    return {.descriptor = input.value(), .failure = {}};
}

// Standard input converted into `sink` as it arrives, on one thread,
// whatever stands behind it.
file_result from_standard_input(byte_sink& sink, const conversion_settings& settings) {
    descriptor_source source{standard_input()};
    conversion_settings streamed = settings;
    streamed.tuning.way = conversion_way::serial;
    const conversion_summary summary = convert_bytes(source, sink, streamed);
    if (source.error() != 0) return failed(cannot_read_error(standard_input_name, source.error()));
    if (sink.error() != 0) return failed(cannot_write_error(standard_output_name, sink.error()));
    // What was written stays written: the error follows it.
    if (source.changed_since_opened()) return failed(changed_while_read_error(standard_input_name));
    return converted(summary);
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
        return failed(write_error(input_place, output_place, output, finished.error));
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
    if (passed_over_unread(source, input, context.in_folder)) return passed_over();
    if (context.ledger != nullptr && source.identity()) context.ledger->record_input(*source.identity());
    pending_output output;
    if (const fs_status started = start_output(output_place, permissions_of(source), output); !started.ok()) {
        close_input(input);
        return failed(write_error(input_place, output_place, output, started.error));
    }
    descriptor_sink sink{output.descriptor};
    const conversion_summary summary = convert_bytes(source, sink, settings);
    const bool changed = source.changed_since_opened();
    // Closed before the rename: the output path may lead to the input itself.
    close_input(input);
    // A failure leaves no output: it abandons itself.
    if (std::string failure = failure_of(input_place, output_place, source, sink, changed); !failure.empty())
        return failed(std::move(failure));
    if (file_result named = take_name(output, input_place, output_place, context); !named.error.empty()) return named;
    return converted(summary);
}

file_result check_waypoint_file(const file_place& input_place, const conversion_settings& settings, bool in_folder) {
    const opened_input opened = open_input(input_place, in_folder);
    if (opened.descriptor < 0) return opened.failure;
    const int input = opened.descriptor;
    descriptor_source source{input};
    if (passed_over_unread(source, input, in_folder)) return passed_over();
    no_sink nothing;
    const conversion_summary summary = convert_bytes(source, nothing, settings);
    const bool changed = source.changed_since_opened();
    close_input(input);
    if (source.error() != 0) return failed(cannot_read_error(display_name(input_place.path), source.error()));
    if (changed) return failed(changed_while_read_error(display_name(input_place.path)));
    return converted(summary);
}

file_result check_standard_input(const conversion_settings& settings) {
    no_sink nothing;
    return from_standard_input(nothing, settings);
}

file_result convert_standard_input(const conversion_settings& settings) {
    // Appending to the file it reads, the conversion would never end.
    const auto input = regular_file_identity(standard_input());
    if (input && input == regular_file_identity(standard_output())) return {same_stream_error(), {}};
    descriptor_sink sink{standard_output()};
    return from_standard_input(sink, settings);
}

void set_before_opening(std::function<void(const std::filesystem::path&)> hook) { before_opening() = std::move(hook); }

}  // namespace tavrik
