#pragma once

// The new output while it is written: a temporary file in the output's
// folder, which becomes the output by a rename only once it is complete, so
// that a failed, interrupted or killed run leaves no file of its own and an
// earlier output whole.
//
// On Linux the file has no name while it is written (O_TMPFILE), so that no
// way of ending the run, SIGKILL or a crash included, can leave it behind;
// once complete it is linked straight to the output's name when nothing
// stands there, and otherwise gets a name only for the instant before the
// rename. Where the file system refuses O_TMPFILE or /proc is missing, it is
// a named file, which an interrupt removes but a kill cannot. On Windows it
// is a named file that deletes itself when its last handle closes, until it
// is complete. One half for each system (output_file_posix.cpp,
// output_file_windows.cpp); what they share in output_file.cpp.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "fs/file_identity.hpp"
#include "fs/file_place.hpp"
#include "fs/fs_result.hpp"

namespace tavrik {

// Why an output may not take the place of the file standing at its name.
enum class output_refusal {
    none,
    read_only,     // an earlier output the user may not write
    input_of_run,  // a file the run read
    output_of_run  // an output the run wrote, or holds in its batch
};

// What the run says of the file standing at an output's name: nothing
// against it, or that it is a file of the run; for an output of the run,
// with the file it was written from.
struct standing_verdict {
    output_refusal refused = output_refusal::none;
    std::filesystem::path standing_source{};
};
using standing_judge = std::function<standing_verdict(const file_identity& standing)>;

// How the temporary file is held while it is written.
enum class temporary_kind {
    none,           // no file yet, or none any more
    anonymous,      // without a name (Linux, O_TMPFILE) until it takes the output's
    named,          // at a fresh name beside the output, which an interrupt removes
    self_deleting,  // Windows: at a fresh name, deleted when its last handle closes until it is complete
};

class output_batch;

struct pending_output {
    int descriptor = -1;
    temporary_kind kind = temporary_kind::none;
    file_place temporary;  // its name while it has one
    // Why the output did not take its name, when something standing there
    // forbade it; for output_of_run, the file whose output stands there.
    standing_verdict refusal;
    // What stood at the output's name and was replaced (or, from the batch, will be).
    std::optional<file_identity> replaced;

    pending_output() = default;
    pending_output(const pending_output&) = delete;
    pending_output& operator=(const pending_output&) = delete;
    pending_output(pending_output&&) = delete;
    pending_output& operator=(pending_output&&) = delete;
    // Whatever ends its conversion early, a failure or an exception, leaves
    // no descriptor, no file and no name for the interrupt handler behind.
    ~pending_output();
};

// Creates the temporary file beside the output, with `permissions` less the
// umask from the start; a name it has is watched by the interrupt handler.
fs_status start_output(const file_place& output_place, std::filesystem::perms permissions, pending_output& output);

// Makes the complete file the output: a new output that replaces nothing
// is linked to its name where the system allows it; otherwise it is
// flushed to the disk first when it replaces an earlier output, so that a
// power cut cannot leave the rename without the data, then closed and
// renamed over the output path; after a failure nothing of it is left.
// With a batch, an output that replaces an earlier one may be taken by it
// instead, to be flushed with others and renamed later.
// What stands at the name is kept, and the output refused (EEXIST, or
// EACCES for a read-only one, with `refusal` saying why), when it is an
// earlier output the user may not write (the read-only attribute on
// Windows; the permission bits, with root's privilege, elsewhere) or a
// file that `judge` refuses.
fs_status finish_output(pending_output& output, const file_place& output_place, output_batch* batch = nullptr,
                        const standing_judge& judge = {});

}  // namespace tavrik
