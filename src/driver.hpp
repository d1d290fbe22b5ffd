#pragma once

// A run of the tool over the files named: each converted into a new file
// beside it, one after another.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert_file.hpp"

namespace tavrik {

// The input path with the last four characters of its file name, whatever
// they are, replaced by "_.wpt"; the folder stays as it is. The name has at
// least four characters.
std::filesystem::path output_path_for(const std::filesystem::path& input_path);

struct run_result {
    std::string error;  // the one "error: " line of a failed run, empty on success
    conversion_summary summary;
};

// Converts the input into a temporary file beside the output, with the
// input's permissions less the umask, and renames it over the output path
// only once everything was written and closed: a failed or interrupted run
// leaves no file of its own and an earlier output whole.
run_result convert_waypoint_file(const std::filesystem::path& input_path, const std::filesystem::path& output_path);

// What a run does with each file named, in order.
struct file_step {
    enum class action { convert, name_too_short, no_match, output_of_another };
    action what = action::convert;
    std::filesystem::path path;
    std::filesystem::path source;  // for output_of_another: the file it is written from
};

// Files named twice, by any path that leads to them, are converted once; a
// file that another file named is written into is left alone, since its
// output would depend on the order of the names. On Windows, names with
// wildcards stand for the files they match.
std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments);

struct run_outcome {
    bool all_converted = true;          // the exit status is 0
    bool has_something_to_say = false;  // an error or a warning was printed
};

// Follows the plan, printing an error, a warning or a note for each file that
// needs one.
run_outcome convert_files(const std::vector<file_step>& plan);

}  // namespace tavrik
