#include "run/command_line.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "run/console.hpp"
#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "fs/local_zone.hpp"
#include "rules/messages.hpp"
#include "rules/shown_names.hpp"
#include "timestamp/time_shift.hpp"

namespace tavrik {
namespace {

// Whether an argument is exactly this ASCII text.
bool is(std::basic_string_view<argument_char> argument, std::string_view text) {
    return std::equal(argument.begin(), argument.end(), text.begin(), text.end(),
                      [](argument_char given, char wanted) { return given == static_cast<argument_char>(wanted); });
}

bool is_option(std::basic_string_view<argument_char> argument) { return !argument.empty() && argument[0] == '-'; }

// The spelling of --help that Windows users type.
bool is_windows_help(std::basic_string_view<argument_char> argument) {
#ifdef _WIN32
    return is(argument, "/?");
#else
    static_cast<void>(argument);
    return false;
#endif
}

// A command line that asks for one thing only.
command_line asking(request asked) {
    command_line command;
    command.asked = asked;
    return command;
}

std::vector<std::string> usage_error(std::string error) { return {std::move(error), usage_line(), help_hint_line()}; }

// A short option, or a cluster of them such as -qv.
bool read_short_flags(std::basic_string_view<argument_char> argument, command_line& command) {
    if (argument.size() < 2 || argument[1] == '-') return false;
    const auto flags = argument.substr(1);
    const auto flag_of = [&command](argument_char flag) -> bool* {
        switch (flag) {
            case 'q':
                return &command.quiet;
            case 'v':
                return &command.verbose;
            case 'r':
                return &command.recursive;
            default:
                return nullptr;
        }
    };
    if (!std::all_of(flags.begin(), flags.end(), [&flag_of](argument_char flag) { return flag_of(flag) != nullptr; }))
        return false;
    for (const argument_char flag : flags) *flag_of(flag) = true;
    return true;
}

// Adds the form, or gives the error that says what is wrong with it.
std::vector<std::string> add_form(std::basic_string_view<argument_char> argument, command_line& command) {
    const std::filesystem::path given{argument};
    form_reading reading = read_stamp_form(utf8_text(given));
    if (!reading.error.empty()) return usage_error(bad_form_error(display_name(given), reading.error));
    command.reading.forms.push_back(std::move(reading.form));
    return {};
}

// The value of an option given as --name=VALUE (`prefix` is "--name="),
// when the argument is one.
std::optional<std::basic_string_view<argument_char>> value_after(std::basic_string_view<argument_char> argument,
                                                                 std::string_view prefix) {
    if (argument.size() < prefix.size() || !is(argument.substr(0, prefix.size()), prefix)) return std::nullopt;
    return argument.substr(prefix.size());
}

// Whether --check comes among the options from `index` on.
bool asks_to_check(int argc, const argument_char* const argv[], int index) {
    for (; index < argc; ++index) {
        const std::basic_string_view<argument_char> argument{argv[index]};
        if (is(argument, "--")) return false;
        if (is(argument, "--check")) return true;
    }
    return false;
}

// Sets the shift, or gives the error that says how to write one; a second
// --shift is an error too, since the two could not both hold.
std::vector<std::string> set_shift(std::basic_string_view<argument_char> argument, command_line& command) {
    if (command.reading.shift) return usage_error(given_twice_error("--shift"));
    // At the end of the command line, or --shift= alone.
    if (argument.empty()) return usage_error(missing_shift_error("--shift"));
    const std::filesystem::path given{argument};
    const auto seconds = read_time_shift(utf8_text(given));
    if (!seconds) return usage_error(bad_shift_error(display_name(given)));
    command.reading.shift = seconds;
    command.shift_text = display_name(given);
    return {};
}

// Sets the zone (choose_zone), or gives the error that says why the name
// names none.
std::vector<std::string> set_zone(std::basic_string_view<argument_char> argument, command_line& command) {
    if (command.reading.zone) return usage_error(given_twice_error("--zone"));
    if (argument.empty()) return usage_error(missing_zone_error("--zone"));
    const std::filesystem::path given{argument};
    zone_choice chosen = choose_zone(utf8_text(given), display_name(given), this_computers_zone);
    if (!chosen.zone) return usage_error(chosen.error);
    command.reading.zone = std::move(chosen.zone);
    command.zone_line = std::move(chosen.local_line);
    return {};
}

// Sets the output folder; a second one could not hold with the first.
std::vector<std::string> set_output_folder(std::basic_string_view<argument_char> argument, command_line& command) {
    if (!command.output_folder.empty()) return usage_error(given_twice_error("--output-dir"));
    if (argument.empty()) return usage_error(missing_folder_error("--output-dir"));
    command.output_folder = std::filesystem::path{argument};
    return {};
}

// What a command line asks that cannot be done together.
std::vector<std::string> conflicts(const command_line& command) {
    if (command.output_folder.empty()) return {};
    if (command.check) return usage_error(option_conflict_error("--output-dir", "--check"));
    if (std::any_of(command.files.begin(), command.files.end(), is_standard_input))
        return usage_error(option_conflict_error("--output-dir", "- (standard input)"));
    return {};
}

// A name too short to have an output: no path that ends in a separator
// (maps/a.wpt/), which the system is asked about, and no folder.
bool is_lone_short_name(const std::filesystem::path& file) {
    return has_short_name(file) && file.has_filename() && !is_standard_input(file) && !is_pattern(file) &&
           !is_folder(file);
}

}  // namespace

command_line read_command_line(int argc, const argument_char* const argv[]) {
    command_line command;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const std::basic_string_view<argument_char> argument{argv[index]};
        const bool windows_help = is_windows_help(argument);
        std::vector<std::string> error;
        if (options_ended || is(argument, "-") || (!is_option(argument) && !windows_help)) {
            command.files.emplace_back(argument);
        } else if (is(argument, "--")) {
            options_ended = true;
        } else if (windows_help || is(argument, "-h") || is(argument, "--help")) {
            return asking(request::help);
        } else if (is(argument, "--version")) {
            return asking(request::version);
        } else if (is(argument, "--list-zones")) {
            return asking(request::list_zones);
        } else if (is(argument, "--quiet")) {
            command.quiet = true;
        } else if (is(argument, "--verbose")) {
            command.verbose = true;
        } else if (is(argument, "--recursive")) {
            command.recursive = true;
        } else if (is(argument, "--check")) {
            command.check = true;
        } else if (is(argument, "--format")) {
            if (++index == argc)
                error = usage_error(missing_form_error("--format"));
            else
                error = add_form(argv[index], command);
        } else if (const auto form = value_after(argument, "--format=")) {
            error = add_form(*form, command);
        } else if (is(argument, "--shift")) {
            error = set_shift(++index == argc ? std::basic_string_view<argument_char>{} : argv[index], command);
        } else if (const auto offset = value_after(argument, "--shift=")) {
            error = set_shift(*offset, command);
        } else if (is(argument, "--zone")) {
            error = set_zone(++index == argc ? std::basic_string_view<argument_char>{} : argv[index], command);
        } else if (const auto zone = value_after(argument, "--zone=")) {
            error = set_zone(*zone, command);
        } else if (is(argument, "-o") || is(argument, "--output-dir")) {
            error = set_output_folder(++index == argc ? std::basic_string_view<argument_char>{} : argv[index], command);
        } else if (const auto folder = value_after(argument, "--output-dir=")) {
            error = set_output_folder(*folder, command);
        } else if (!read_short_flags(argument, command)) {
            error = usage_error(unknown_option_error(display_name(std::filesystem::path{argument})));
        }
        if (!error.empty()) {
            command.error_lines = std::move(error);
            command.files.clear();
            // A check's wrong command line has a status of its own, wherever --check stands.
            command.check = command.check || asks_to_check(argc, argv, index + 1);
            return command;
        }
    }
    if (command.files.empty()) {
        command.error_lines = usage_error(no_file_error());
    } else if (std::count_if(command.files.begin(), command.files.end(), is_standard_input) > 1) {
        command.error_lines = usage_error(standard_input_twice_error());
    } else if (auto conflict = conflicts(command); !conflict.empty()) {
        command.error_lines = std::move(conflict);
    } else if (command.files.size() == 1 && is_lone_short_name(command.files[0]) && !command.check) {
        // A check reads a short name as any other file: nothing is written.
        command.error_lines = {no_file_error()};
    }
    return command;
}

}  // namespace tavrik
