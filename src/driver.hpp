#pragma once

// One run of the tool: the console texts, the argument, the two file paths and
// the conversion of the input file into a new output file beside it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "convert_file.hpp"

namespace tavrik {

// Console lines are UTF-8 text; on a Windows console they are shown as such
// whatever its code page.
void print_line(std::string_view text);
void print_banner();

// A command-line argument as the system passes it: bytes on POSIX systems,
// UTF-16 on Windows (from wmain), so that any file name arrives whole.
using argument_char = std::filesystem::path::value_type;

// The input path from the command line, or nothing after printing why there
// is none (no argument, or one shorter than four characters).
std::optional<std::filesystem::path> input_path_argument(int argc, const argument_char* const argv[]);

// The path as UTF-8 for the console: its own bytes on POSIX systems.
std::string display_name(const std::filesystem::path& path);

// The input path with its last four characters, whatever they are, replaced by "_.wpt".
std::filesystem::path output_path_for(const std::filesystem::path& input_path);

struct run_result {
    std::string error;  // the one "error: " line of a failed run, empty on success
    conversion_summary summary;
};

// Converts the input into a temporary file beside the output and renames it
// over the output path only once everything was written and closed: a failed
// run leaves no file of its own and an earlier output whole.
run_result convert_waypoint_file(const std::filesystem::path& input_path, const std::filesystem::path& output_path);

// Prints the error or the warning of a run; a clean run prints nothing.
void report(const run_result& result);

}  // namespace tavrik
