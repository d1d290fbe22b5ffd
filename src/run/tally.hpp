#pragma once

// What a run has to say, and what it counts on the way: each line it
// prints, the files converted (or read, in a check) and not, the folders
// entered, and the closing line of a run that names a folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "rules/plan_rules.hpp"
#include "run/file_conversion.hpp"
#include "run/run_settings.hpp"

namespace tavrik {

// A file's names as its lines show them, each made once, when a line first
// needs it: a run that has nothing to say of a file shows none.
class shown_file {
public:
    explicit shown_file(const file_step& step) : step_{step} {}
    const std::string& input() const;
    const std::string& output() const;

private:
    const file_step& step_;
    mutable std::optional<std::string> input_;
    mutable std::optional<std::string> output_;
};

class run_tally {
public:
    explicit run_tally(const run_settings& settings) : settings_{settings} {}

    // A line the user should see, -q or not: a warning, or a line of a check.
    void warn(const std::string& line);
    // An error that fails the run.
    void fail(const std::string& line);
    // An error about a file, which is not converted.
    void fail_file(const std::string& line);
    // A note that asks nothing of the user, which -q leaves out.
    void note(const std::string& line);

    void folder_entered() { ++folders_; }
    // What a file's conversion (or check) came to, told and counted.
    void count_file(const file_result& result, const shown_file& file, bool in_folder);
    // An output that its batch could not make durable after all: not converted.
    void output_lost(const std::filesystem::path& output, int error);
    // The closing line of a run that names a folder.
    void close(bool named_a_folder);

    const run_outcome& outcome() const { return outcome_; }

private:
    const run_settings& settings_;
    run_outcome outcome_;
    std::uint64_t converted_ = 0;
    std::uint64_t not_converted_ = 0;
    std::uint64_t folders_ = 0;
    std::uint64_t would_change_ = 0;  // in a check: the files with a record that would change
};

}  // namespace tavrik
