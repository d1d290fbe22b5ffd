#pragma once

// The rules that plan a run's files, for the command line and the page
// alike: what becomes of each file, and where its output goes.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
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
    // For output_of_another: the file whose output it is; for same_output:
    // the file planned before it that keeps the same output.
    std::filesystem::path other_file{};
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

// A file of a group to plan, as the command's files named, a folder's files
// and the page's paths make it, with the keys that tell it apart:
// identities and entries for the command, paths on the page, where one
// path is one file.
struct plan_candidate {
    std::filesystem::path path;    // as messages name it
    std::filesystem::path output;  // where it is written
    file_key input;                // what reading it reads
    file_key output_key;           // what its output replaces
    // Whether its output may be a file of the group: not where a folder's
    // listing does not hold it, which then needs no place among the outputs.
    bool output_in_group = true;
    // The output beside it, where it is written elsewhere (-o) and the one
    // beside it may be a file of the group.
    std::optional<file_key> beside{};
};

// What a group's plan knows besides its files.
struct plan_context {
    // The regular files behind standard output and standard error, which no
    // output may take the place of; none on the page.
    std::optional<file_key> standard_output{};
    std::optional<file_key> standard_error{};
    // A folder's walk that converts: a file named as outputs are
    // (is_output_name) is an earlier output whether or not its input stands
    // beside it, and is passed over (named_as_output).
    bool passes_over_output_names = false;
    // For the files named: the file of a folder of the run that writes the
    // file, as trip.wpt writes trip_.wpt; nothing elsewhere.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> written_in_folder{};
    // Outputs that files planned before the group keep, with those files.
    const std::unordered_map<file_key, std::filesystem::path>* taken = nullptr;
};

// The one sequence that plans a group of files planned together (the files
// named, one folder's files, the page's files given alone or a folder's),
// a file at a time, in this order:
// - a name too short for an output is an error (has_output_name);
// - the output beside a file, and the output it writes, are earlier
//   outputs of the group, no file to convert, whatever becomes of the file;
// - an output that leads to the file itself, or to a console's file, is refused;
// then, once the group is known, since the output of one may come before it:
// - a file that a file of the group writes is an earlier output (output_of_another),
//   and so is one a folder of the run writes (written_in_folder);
// - in a folder's walk that converts, a file named as outputs are is passed over;
// - of the files still to convert, the first to give an output keeps it, and
//   each later one is an error that names it (same_output).
class group_plan {
public:
    explicit group_plan(plan_context context) : context_{std::move(context)} {}

    // Whether the file's name is long enough to have an output; for one
    // that is not, its step (name_too_short) is planned here.
    bool has_output_name(const std::filesystem::path& path);
    // A file planned by the rules above.
    void add(plan_candidate candidate);
    // A file whose step its maker decided (a console's file, an output of
    // the run met again, a name that leads to no file).
    void add(file_step decided) { plan_.push_back(std::move(decided)); }

    // The group's steps, in the order the files were given.
    std::vector<file_step> finish() &&;

private:
    struct keyed_file {
        std::size_t step;  // its place in the plan
        file_key input;
        file_key output;
    };
    std::optional<file_step::action> refused_output(const plan_candidate& candidate) const;

    plan_context context_;
    std::vector<file_step> plan_;
    std::vector<keyed_file> keyed_;
    // The earlier outputs: each key with the step of the first file that writes it.
    std::unordered_map<file_key, std::size_t> written_by_;
};

}  // namespace tavrik
