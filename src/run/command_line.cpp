#include "run/command_line.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "fs/local_zone.hpp"
#include "rules/messages.hpp"
#include "rules/options.hpp"
#include "rules/shown_names.hpp"
#include "run/console.hpp"
#include "timestamp/time_shift.hpp"

namespace tavrik {
namespace {

// Whether an argument is exactly this ASCII text.
bool is(std::basic_string_view<argument_char> argument, std::string_view text) {
    return std::equal(argument.begin(), argument.end(), text.begin(), text.end(),
                      [](argument_char given, char wanted) { return given == static_cast<argument_char>(wanted); });
}

bool is_option(std::basic_string_view<argument_char> argument) { return !argument.empty() && argument[0] == '-'; }

// A command line that asks for one thing only.
command_line asking(request asked) {
    command_line command;
    command.asked = asked;
    return command;
}

std::vector<std::string> usage_error(std::string error) { return {std::move(error), usage_line(), help_hint_line()}; }

// The flag a short name sets, in a cluster such as -qv.
const option_entry* short_flag(argument_char letter) {
    const auto* found =
        std::find_if(command_options.begin(), command_options.end(), [letter](const option_entry& entry) {
            return entry.kind == option_kind::flag && entry.short_name != 0 &&
                   letter == static_cast<argument_char>(entry.short_name);
        });
    return found != command_options.end() ? found : nullptr;
}

bool& flag_setting(option_id id, command_line& command) {
    switch (id) {
        case option_id::quiet:
            return command.quiet;
        case option_id::verbose:
            return command.verbose;
        case option_id::recursive:
            return command.recursive;
        default:  // option_id::check, the one flag left
            return command.check;
    }
}

// A cluster of short flags such as -qv.
bool read_short_flags(std::basic_string_view<argument_char> argument, command_line& command) {
    if (argument.size() < 2 || argument[1] == '-') return false;
    const auto flags = argument.substr(1);
    if (!std::all_of(flags.begin(), flags.end(), [](argument_char flag) { return short_flag(flag) != nullptr; }))
        return false;
    for (const argument_char flag : flags) flag_setting(short_flag(flag)->id, command) = true;
    return true;
}

// An option of the table an argument names: by its name or short name, or
// as --name=VALUE for one that takes a value.
struct named_option {
    const option_entry* entry = nullptr;
    std::optional<std::basic_string_view<argument_char>> value;  // after "="
};

named_option option_named(std::basic_string_view<argument_char> argument) {
    for (const option_entry& entry : command_options) {
        if (!is_on_this_system(entry) || entry.kind == option_kind::argument) continue;
        if (is(argument, entry.name)) return {&entry, std::nullopt};
        if (entry.short_name != 0 && argument.size() == 2 && argument[0] == '-' &&
            argument[1] == static_cast<argument_char>(entry.short_name))
            return {&entry, std::nullopt};
        if (entry.kind == option_kind::valued && entry.name.starts_with("--") && argument.size() > entry.name.size() &&
            argument[entry.name.size()] == '=' && is(argument.substr(0, entry.name.size()), entry.name))
            return {&entry, argument.substr(entry.name.size() + 1)};
    }
    return {};
}

// Adds the form, or gives the error that says what is wrong with it.
std::vector<std::string> add_form(std::basic_string_view<argument_char> argument, command_line& command) {
    const std::filesystem::path given{argument};
    form_reading reading = read_stamp_form(utf8_text(given));
    if (!reading.error.empty()) return usage_error(bad_form_error(display_name(given), reading.error));
    command.reading.forms.push_back(std::move(reading.form));
    return {};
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

// Sets the shell whose completion to print, or gives the error that names
// the shells.
std::vector<std::string> set_completion_shell(std::basic_string_view<argument_char> argument, command_line& command) {
    const std::string_view option = option_of(option_id::completion).name;
    if (argument.empty()) return usage_error(missing_shell_error(option));
    const std::filesystem::path given{argument};
    const auto named = shell_named(utf8_text(given));
    if (!named) return usage_error(unknown_shell_error(option, display_name(given)));
    command.asked = request::completion;
    command.completion_shell = *named;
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

// Sets what a valued option gives: the next argument, or the text after
// "=" (`inline_value`); none at the end of the command line.
std::vector<std::string> set_value(option_id id, std::optional<std::basic_string_view<argument_char>> value,
                                   command_line& command) {
    const std::basic_string_view<argument_char> given = value.value_or(std::basic_string_view<argument_char>{});
    switch (id) {
        case option_id::format:
            if (!value) return usage_error(missing_form_error(option_of(id).name));
            return add_form(given, command);
        case option_id::shift:
            return set_shift(given, command);
        case option_id::zone:
            return set_zone(given, command);
        case option_id::output_dir:
            return set_output_folder(given, command);
        default:
            return set_completion_shell(given, command);
    }
}

// The request an entry makes.
request request_of(option_id id) {
    switch (id) {
        case option_id::version:
            return request::version;
        case option_id::list_zones:
            return request::list_zones;
        default:
            return request::help;
    }
}

}  // namespace

command_line read_command_line(int argc, const argument_char* const argv[]) {
    command_line command;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const std::basic_string_view<argument_char> argument{argv[index]};
        const named_option named = options_ended ? named_option{} : option_named(argument);
        std::vector<std::string> error;
        if (options_ended || is(argument, "-") || (!is_option(argument) && named.entry == nullptr)) {
            command.files.emplace_back(argument);
        } else if (is(argument, option_of(option_id::end_of_options).name)) {
            options_ended = true;
        } else if (named.entry == nullptr) {
            if (!read_short_flags(argument, command))
                error = usage_error(unknown_option_error(display_name(std::filesystem::path{argument})));
        } else if (named.entry->kind == option_kind::request) {
            return asking(request_of(named.entry->id));
        } else if (named.entry->kind == option_kind::flag) {
            flag_setting(named.entry->id, command) = true;
        } else {
            auto value = named.value;
            if (!value && ++index < argc) value = argv[index];
            error = set_value(named.entry->id, value, command);
            if (error.empty() && command.asked == request::completion) return command;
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
