#include "driver.hpp"

#include <cerrno>
#include <system_error>

#include "console.hpp"
#include "descriptors.hpp"
#include "messages.hpp"
#include "output_file.hpp"

namespace tavrik {
namespace {

// The permissions of a new copy, as cp gives them: the input's, less the
// umask that creating the file applies.
std::filesystem::perms permissions_of(const descriptor_source& input) {
    constexpr auto read_write = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    return input.permissions() == std::filesystem::perms::unknown ? read_write : input.permissions();
}

// What a file converted has to say, in order: why nothing was converted,
// the records left unchanged, a header that seems to be missing.
std::vector<std::string> warnings_for(std::string_view file, const conversion_summary& summary) {
    // Nothing of a UTF-16 file was read: its encoding is all there is to say.
    if (summary.utf16) return {utf16_warning(file)};
    std::vector<std::string> warnings;
    if (summary.lone_carriage_returns) {
        warnings.push_back(lone_carriage_returns_warning(file));
    } else if (holds_no_record(summary)) {
        warnings.push_back(no_record_warning(file));
    }
    if (summary.unchanged_records > 0) warnings.push_back(unchanged_records_warning(file, summary));
    // A file of one line that ends in CR alone has nothing but that line to say.
    if (summary.first_header_waypoint_line > 0 && !summary.lone_carriage_returns)
        warnings.push_back(header_waypoint_warning(file, summary.first_header_waypoint_line));
    return warnings;
}

}  // namespace

file_result convert_waypoint_file(const std::filesystem::path& input_path, const std::filesystem::path& output_path,
                                  const conversion_settings& settings) {
    const int input = open_for_reading(input_path);
    if (input < 0) {
        const int error = errno;
        return {cannot_read_error(display_name(input_path), error), {}};
    }
    descriptor_source source{input};
    pending_output output;
    int error = may_replace(output_path);
    if (error == 0) error = start_output(output_path, permissions_of(source), output);
    if (error != 0) {
        close_descriptor(input);
        return {cannot_write_error(display_name(output_path), error), {}};
    }
    descriptor_sink sink{output.descriptor};
    const conversion_summary summary = convert_file(source, sink, settings);
    // Closed before the rename: the output path may lead to the input itself.
    close_descriptor(input);
    std::string failure;
    if (source.error() != 0) {
        failure = cannot_read_error(display_name(input_path), source.error());
    } else if (sink.error() != 0) {
        failure = cannot_write_error(display_name(output_path), sink.error());
    }
    if (!failure.empty()) return {failure, {}};  // the output abandons itself
    if (error = finish_output(output, output_path); error != 0)
        return {cannot_write_error(display_name(output_path), error), {}};
    return {{}, summary};
}

file_result convert_standard_input(const conversion_settings& settings) {
    descriptor_source source{standard_input()};
    descriptor_sink sink{standard_output()};
    // Converted as it arrives, on one thread, whatever stands behind it.
    conversion_settings streamed = settings;
    streamed.one_thread = true;
    const conversion_summary summary = convert_file(source, sink, streamed);
    if (source.error() != 0) return {cannot_read_error(standard_input_name, source.error()), {}};
    if (sink.error() != 0) return {cannot_write_error(standard_output_name, sink.error()), {}};
    return {{}, summary};
}

run_outcome convert_files(const std::vector<file_step>& plan, const run_settings& settings) {
    run_outcome outcome;
    // Allocated once for all the files of the run.
    conversion_buffers buffers;
    const auto say = [&outcome](const std::string& line) {
        print_line(line);
        outcome.has_something_to_say = true;
    };
    const auto fail = [&outcome, &say](const std::string& line) {
        say(line);
        outcome.all_converted = false;
    };
    for (const file_step& step : plan) {
        const std::string name = display_name(step.path);
        switch (step.what) {
            case file_step::action::no_match:
                fail(no_match_error(name));
                continue;
            case file_step::action::name_too_short:
                fail(short_name_error(name));
                continue;
            case file_step::action::output_of_another:
                // Nothing the user need do: a rerun over *.wpt meets every earlier output.
                if (!settings.quiet) print_line(output_of_another_note(name, display_name(step.source)));
                continue;
            case file_step::action::output_is_itself:
                fail(output_is_itself_error(name, display_name(output_path_for(step.path))));
                continue;
            case file_step::action::same_output:
                fail(same_output_error(name, display_name(step.source), display_name(output_path_for(step.path))));
                continue;
            case file_step::action::convert:
            case file_step::action::standard_input:
                break;
        }
        const bool piped = step.what == file_step::action::standard_input;
        const std::filesystem::path output_path = piped ? std::filesystem::path{} : output_path_for(step.path);
        const std::string input_name = piped ? std::string{standard_input_name} : name;
        const std::string output_name = piped ? std::string{standard_output_name} : display_name(output_path);
        conversion_settings conversion{.forms = settings.forms, .on_unchanged = {}, .buffers = &buffers};
        if (settings.verbose) {
            // Printed as they are found, so that memory stays the same for any number of them.
            conversion.on_unchanged = [&input_name](std::uint64_t line_number, std::string_view stamp_text) {
                print_line(unchanged_record_line(input_name, line_number, stamp_text));
            };
        }
        const file_result result =
            piped ? convert_standard_input(conversion) : convert_waypoint_file(step.path, output_path, conversion);
        if (!result.error.empty()) {
            fail(result.error);
            continue;
        }
        for (const std::string& warning : warnings_for(input_name, result.summary)) say(warning);
        if (settings.verbose) print_line(converted_line(input_name, output_name, result.summary.converted_records));
    }
    return outcome;
}

}  // namespace tavrik
