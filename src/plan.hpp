#pragma once

// The plan of a run: what becomes of each file named, decided before any is
// converted, since a file may be the output of one named after it. A folder
// named is planned when the run comes to it, one folder at a time, so that
// memory grows with the largest folder and not with the tree.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "file_identity.hpp"
#include "folders.hpp"
#include "ledger.hpp"
#include "names.hpp"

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
};

// Files are told apart by what they are (file_identity.hpp). A file named
// twice, by any path that reads it and writes the same output, is converted
// once; a file that another file named is written into is left alone, since
// its output would depend on the order of the names; of two files with the
// same output, only the first is converted; a file whose output would
// replace the file itself is not converted. On Windows, names with
// wildcards stand for the files and folders they match.
std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments);

// Where a file is written: beside it, or with -o (`output_folder` not
// empty) in that folder, `relative` below it: the place of the file's own
// folder below the folder named.
std::filesystem::path output_path_of(const std::filesystem::path& file, const std::filesystem::path& output_folder,
                                     const std::filesystem::path& relative = {});

// The keys that tell the files of a run apart: the identity of what exists,
// else the folder's identity and the folded name. Each folder is looked at
// once: the files of one folder cost a look at the file alone.
class file_keys {
public:
    // With links followed: the file that reading the path reads. With links
    // replaced: what an output renamed onto the path replaces, the entry
    // itself, a link there included; a file named is written by another
    // conversion exactly when it is that entry.
    file_key of(const file_place& place, links how);
    // The same, with the identity already looked up.
    file_key of(const std::filesystem::path& path, const std::optional<file_identity>& identity);
    // The entry the path names, whether or not a file stands there: its
    // folder's identity and its folded name. It stays the same when a
    // conversion renames a new file onto the entry.
    file_key entry_key(const std::filesystem::path& path);

private:
    const file_key& folder_key(const std::filesystem::path& folder);

    std::unordered_map<file_key, file_key> folders_;
};

struct key_pair_hash {
    std::size_t operator()(const std::pair<file_key, file_key>& keys) const;
};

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

// The plan of a run that may name folders: the files named are planned at
// once, with the rules of plan_run; each folder's files when the run comes
// to the folder, with the same rules, against the files named as well.
class run_planner {
public:
    // `recursive`: the run enters the subfolders of the folders named.
    // `checking`: the run writes nothing (--check), so no file is the output
    // of another and no two share an output: every file is read, once.
    // `output_folder`: -o's folder, where every output goes; empty: beside its input.
    explicit run_planner(bool recursive = false, bool checking = false, std::filesystem::path output_folder = {})
        : checking_{checking}, output_folder_{std::move(output_folder)}, walk_{recursive} {}

    // The walk of the folders named, which the plan asks which folders the run enters.
    folder_walk& walk() { return walk_; }
    // What the run reads and writes, which the plan fills with the outputs
    // a later folder may meet and the run with the files it reads and writes.
    run_ledger& ledger() { return ledger_; }
    // The regular files behind standard output and standard error, known
    // before any file is planned: neither is read, and no output takes the
    // place of either.
    void set_console_files(const std::optional<file_identity>& output, const std::optional<file_identity>& error);

    // The arguments' steps, a folder among them one step of its own. A file
    // named that the waypoint file beside it in a folder of the run writes
    // (trip_.wpt, with the folder that holds trip.wpt named) is left alone.
    std::vector<file_step> plan_named(const std::vector<std::filesystem::path>& arguments);

    // The steps for the waypoint files of one folder (list_folder's, in its
    // order); an output that the listing does not hold is known to be none of
    // its files, without a look at it. A file also named directly is converted at its place
    // among the arguments, not here; a file that a file named or a file of
    // the folder writes is left alone; an output that a file named writes
    // is taken by that file.
    std::vector<file_step> plan_folder(const folder_visit& visit);

private:
    void remember_named(const std::vector<file_step>& plan);
    std::optional<std::filesystem::path> source_in_folder(const std::filesystem::path& file);
    // A file planned for conversion whose output may not be written: it
    // leads to the file itself, or to a console's file.
    std::optional<file_step::action> refused_output(const keyed_file& file) const;
    // A file that is a console's file, which the run never reads.
    std::optional<file_step::action> console_input(const file_key& input) const;

    bool checking_;
    std::filesystem::path output_folder_;
    folder_walk walk_;
    bool named_a_folder_ = false;
    file_keys keys_;
    // The pairs of input and output keys of the files named. A folder is
    // planned after earlier conversions may have renamed new files onto
    // outputs, so it meets the files named by their entries (entry_key),
    // which no rename changes: the entries of all the files named here, and
    // in the ledger the output entries of those converted, with the file
    // that writes each; with -o, where the files of two folders may share
    // an output, those of every folder's files converted too.
    std::unordered_set<std::pair<file_key, file_key>, key_pair_hash> named_;
    std::unordered_set<file_key> named_entries_;
    run_ledger ledger_;
    file_key standard_output_;  // its identity's key; empty: none
    file_key standard_error_;
    // The last folder source_in_folder listed, and its waypoint files.
    bool listed_ = false;
    std::filesystem::path::string_type listed_folder_;
    std::vector<std::filesystem::path> listed_names_;
};

}  // namespace tavrik
