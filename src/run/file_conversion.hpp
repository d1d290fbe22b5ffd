#pragma once

// One file's conversion, or standard input's: its input opened, a temporary
// output written and renamed over the output path, and the one line a
// failure gets; or, in a check, the input read through a conversion that
// writes nothing.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/convert_bytes.hpp"
#include "fs/file_place.hpp"
#include "fs/output_batch.hpp"
#include "run/ledger.hpp"

namespace tavrik {

struct file_result {
    std::string error;  // the one "error: " line of a failed conversion, empty on success
    conversion_summary summary;
    int gone_errno = 0;        // the errno when the input was not there to open (ENOENT), with the error
    bool not_regular = false;  // a file found in a folder that is none to read: passed over, no error
};

// What a file's conversion writes into beside its output: the run's batch
// and ledger, and whether the file was found in a folder, where only a
// regular file is read.
struct file_context {
    output_batch* batch = nullptr;
    run_ledger* ledger = nullptr;  // the file read is recorded, and its output once written
    bool in_folder = false;
    // Whether another output of the run may come to this one's name, so that
    // the ledger records it: a file named, or any with -o. The output beside
    // a file of a folder cannot: the folder's listing holds no two names of
    // one output, and no other folder's file writes there.
    bool output_met_again = true;
};

// Converts the input into a temporary file beside the output, with the
// input's permissions less the umask, and renames it over the output path
// only once everything was written and closed: a failed or interrupted run
// leaves no file of its own and an earlier output whole. With a batch, an
// output that replaces an earlier one may wait in it for its flush and its
// rename (output_batch.hpp); with a ledger, an output never takes the place
// of a file in it.
file_result convert_waypoint_file(const file_place& input, const file_place& output,
                                  const conversion_settings& settings = {}, const file_context& context = {});

// Converts standard input to standard output as it arrives.
file_result convert_standard_input(const conversion_settings& settings = {});

// Reads the file, or standard input, through a conversion that writes
// nothing: the summary counts the records whose date field would change.
file_result check_waypoint_file(const file_place& input, const conversion_settings& settings = {},
                                bool in_folder = false);
file_result check_standard_input(const conversion_settings& settings = {});

// A seam for the tests alone: called with the path of each file found in a
// folder just before it is opened.
void set_before_opening(std::function<void(const std::filesystem::path&)> hook);

}  // namespace tavrik
