#pragma once

// The rules that plan a run's files, for the command line and the page
// alike: what becomes of each file, and where its output goes.

#include <cstddef>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "rules/file_key.hpp"

namespace tavrik {

// What a run does with each file named, in order.
struct file_step {
    enum class action {
        convert,
        standard_input,
        folder,  // a folder named: its waypoint files, planned with plan_folder
        name_too_short,
        no_match,
        output_of_another,
        same_output,
        output_is_itself,           // its output path leads to the file itself (x.wpt a link to x_.wpt)
        output_is_standard_output,  // its output is the file behind standard output
        output_is_standard_error,   // or standard error
        is_standard_output,         // the file is the one standard output writes to: never read
        is_standard_error,          // or standard error
        named_as_output,            // found in a folder, named as outputs are, its input not beside it
    };
    action what = action::convert;
    std::filesystem::path path;
    // For output_of_another: the file it is written from; for same_output:
    // the file named before it that gives the same output.
    std::filesystem::path source;
    // Where it is written (convert, same_output, output_is_itself,
    // output_is_standard_output): beside it, or under the output folder of -o.
    std::filesystem::path output{};
    // Whether another output of the run may come to this one's file by
    // another name, so that the run keeps its identity once written.
    bool output_may_be_met_again = true;
};

// Where a file is written: beside it, or with -o (`output_folder` not
// empty) in that folder, `relative` below it: the place of the file's own
// folder below the folder named.
std::filesystem::path output_destination(const std::filesystem::path& file, const std::filesystem::path& output_folder,
                                         const std::filesystem::path& relative = {});

// The rules that decide a group of files planned together (the files
// named, one folder's files, the page's files), whatever tells its files
// apart: identities and entries here, paths on the page, where one path is
// one file. Each file is its step in the plan and the keys of what it
// reads and what it writes.
struct keyed_file {
    std::size_t step;  // its place in the plan
    file_key input;
    file_key output;
};

// The output that a run without -o writes beside a file (`beside`, its
// key) is an earlier output, no file to convert, with -o as without.
void note_output_beside(const std::filesystem::path& file, const file_key& beside,
                        std::unordered_map<file_key, std::filesystem::path>& written_from);

// An earlier output is a file that a file of the run writes (`written_from`:
// the output's key and that file): it is no file to convert, since its
// output would depend on the order of the names.
void pass_over_earlier_outputs(std::vector<file_step>& plan, const std::vector<keyed_file>& files,
                               const std::unordered_map<file_key, std::filesystem::path>& written_from);

// In a folder's walk that converts, a file named as outputs are
// (is_output_name) is an earlier output whether or not its input stands
// beside it: one still to be converted is passed over (named_as_output),
// and the run counts it.
void pass_over_output_names(std::vector<file_step>& plan, const std::vector<keyed_file>& files);

// Of the files still to be converted, the first to give an output keeps
// it, and each later one is an error that names it. `taken` may hold
// outputs that files planned earlier keep; it points at paths in `plan`
// and elsewhere that stay where they are.
void give_each_output_once(std::vector<file_step>& plan, const std::vector<keyed_file>& files,
                           std::unordered_map<file_key, const std::filesystem::path*>& taken);

}  // namespace tavrik
