#pragma once

// The command line's options, each once: the reading of a command line,
// the help's block of options, every shell's completion and the manual's
// test come from this one table.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// Whether this is the Windows build, whose options and texts differ.
#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

enum class option_id {
    quiet,
    verbose,
    recursive,
    check,
    output_dir,
    zone,
    list_zones,
    shift,
    format,
    standard_input,
    help,
    windows_help,
    version,
    completion,
    end_of_options,
};

// What an entry is to the command line.
enum class option_kind {
    flag,      // sets a setting; a short one joins others (-qv)
    valued,    // takes a value: the next argument, or the text after "="
    request,   // asks for one thing instead of a conversion (--help)
    argument,  // no option, but an argument of its own kind (-, --)
};

// What a shell offers as the value of a valued option.
enum class value_completion {
    none,    // the user's to type (a form, a shift)
    folder,  // a folder
    zone,    // a name tavrik --list-zones prints, in any letter case
    shell,   // a shell tavrik --completion writes for
};

struct option_entry {
    option_id id;
    option_kind kind;
    std::string_view name;        // "--quiet"; for an argument, itself ("-", "--")
    char short_name;              // 'q' for -q; 0: none
    std::string_view value_name;  // the help's name of its value ("DIR"); empty: none
    value_completion completes;   // with a value
    bool windows_only;            // read and shown on Windows alone (/?)
    std::string_view summary;     // one line, as the shells' completions describe it
    std::string_view help;        // the help's lines, each ending in '\n', examples in brackets
};

extern const std::array<option_entry, 15> command_options;

// The entry of `id`.
const option_entry& option_of(option_id id);

// The help's line head of an entry: "-o, --output-dir DIR".
std::string option_label(const option_entry& entry);

// The help's block of options, each entry's label and lines, in the table's
// order, those of another system left out.
std::string options_help();

// Whether the entry is one of this system's.
bool is_on_this_system(const option_entry& entry);

}  // namespace tavrik
