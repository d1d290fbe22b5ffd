#pragma once

// The plan of a run: what becomes of each file named, decided before any is
// converted, since a file may be the output of one named after it.

#include <filesystem>
#include <vector>

namespace tavrik {

// The input path with the last four characters of its file name, whatever
// they are, replaced by "_.wpt"; the folder stays as it is. The name has at
// least four characters.
std::filesystem::path output_path_for(const std::filesystem::path& input_path);

// What a run does with each file named, in order.
struct file_step {
    enum class action {
        convert,
        standard_input,
        name_too_short,
        no_match,
        output_of_another,
        same_output,
        output_is_itself,  // its output path leads to the file itself (x.wpt a link to x_.wpt)
    };
    action what = action::convert;
    std::filesystem::path path;
    // For output_of_another: the file it is written from; for same_output:
    // the file named before it that gives the same output.
    std::filesystem::path source;
};

// Files are told apart by what they are (file_identity.hpp). A file named
// twice, by any path that reads it and writes the same output, is converted
// once; a file that another file named is written into is left alone, since
// its output would depend on the order of the names; of two files with the
// same output, only the first is converted; a file whose output would
// replace the file itself is not converted. On Windows, names with
// wildcards stand for the files they match.
std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments);

}  // namespace tavrik
