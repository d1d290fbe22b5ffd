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

#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "rules/names.hpp"
#include "rules/plan_rules.hpp"
#include "run/ledger.hpp"

namespace tavrik {

// Files are told apart by what they are (file_identity.hpp). A file named
// twice, by any path that reads it and writes the same output, is converted
// once; a file that another file named is written into is left alone, since
// its output would depend on the order of the names; of two files with the
// same output, only the first is converted; a file whose output would
// replace the file itself is not converted. On Windows, names with
// wildcards stand for the files and folders they match.
std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments);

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

    std::unordered_map<std::filesystem::path::string_type, file_key> folders_;  // by the folder's path
};

struct key_pair_hash {
    std::size_t operator()(const std::pair<file_key, file_key>& keys) const;
};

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
    static void mark_outputs_met_again(std::vector<file_step>& plan);
    // What every group of the run knows: the console's files.
    plan_context console_context() const;
    std::optional<std::filesystem::path> source_in_folder(const std::filesystem::path& file);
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
    std::optional<file_key> standard_output_;  // its identity's key
    std::optional<file_key> standard_error_;
    // The last folder source_in_folder listed, and its waypoint files.
    bool listed_ = false;
    std::filesystem::path::string_type listed_folder_;
    std::vector<std::filesystem::path> listed_names_;
};

}  // namespace tavrik
