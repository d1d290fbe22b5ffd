#pragma once

// What the command line asks for: help, the version, or the conversion of the
// files it names.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_settings.hpp"
#include "rules/completions.hpp"
#include "rules/names.hpp"

namespace tavrik {

// A command-line argument as the system passes it: bytes on POSIX systems,
// UTF-16 on Windows (from wmain), so that any file name arrives whole.
using argument_char = std::filesystem::path::value_type;

enum class request { convert, help, version, list_zones, completion };

struct command_line {
    request asked = request::convert;
    shell completion_shell = shell::bash;      // --completion: the shell whose script to print
    std::vector<std::filesystem::path> files;  // in the order given; "-" is standard input
    bool quiet = false;                        // -q: no banner
    bool verbose = false;                      // -v: a line for each record left unchanged
    bool recursive = false;                    // -r: the subfolders of a folder named, at every depth
    bool check = false;                        // --check: say what would change, write nothing
    std::filesystem::path output_folder;       // -o, --output-dir: where the outputs go; empty: beside each input
    reading_options reading;                   // --format, --shift and --zone
    std::string shift_text;                    // --shift as given, as -v shows it
    std::string zone_line;                     // for --zone local, the line -v shows (zone_choice::local_line)
    // What to print after the banner for a command line that cannot be run
    // (an unknown option, a bad form, no file, one file whose name is too
    // short): its "error: " line and, but for the short name, the usage line.
    std::vector<std::string> error_lines;
};

// The options are those of the table (options.hpp). The first of --help,
// --version, --list-zones, --completion and an error decides; "--" ends
// the options. On Windows, /? is --help too. An option that takes a value
// takes the next argument, or the text after "="; a short one (-o) the
// next argument.
command_line read_command_line(int argc, const argument_char* const argv[]);

}  // namespace tavrik
