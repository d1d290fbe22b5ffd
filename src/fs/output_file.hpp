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
// is complete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "fs/file_identity.hpp"
#include "fs/file_place.hpp"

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

struct pending_output {
    int descriptor = -1;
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
// 0, or the errno of the failure.
int start_output(const file_place& output_place, std::filesystem::perms permissions, pending_output& output);

// Makes the complete file the output: a new output that replaces nothing
// is linked to its name where the system allows it; otherwise it is
// flushed to the disk first when it replaces an earlier output, so that a
// power cut cannot leave the rename without the data, then closed and
// renamed over the output path. 0, or the errno of the failure, after
// which nothing of it is left.
// With a batch, an output that replaces an earlier one may be taken by it
// instead, to be flushed with others and renamed later (0 then too).
// What stands at the name is kept, and the output refused (EEXIST, or
// EACCES for a read-only one, with `refused` saying why), when it is an
// earlier output the user may not write (the read-only attribute on
// Windows; the permission bits, with root's privilege, elsewhere) or a
// file that `judge` refuses.
class durable_batch;
int finish_output(pending_output& output, const file_place& output_place, durable_batch* batch = nullptr,
                  const standing_judge& judge = {});

// Whether syncfs(2) of a kernel of this release (uname's) reports a
// failed write-back of the file system, which Linux does from 5.8 on.
bool syncfs_reports_errors(std::string_view release);

// Outputs that replace earlier ones, complete and without a name, held
// open until one flush makes them all durable at once; only then is each
// renamed over its earlier output. A power cut or a kill before the flush
// leaves every earlier output as it was; the cost of waiting for the disk
// is paid once a batch, not once a file. Linux only, where an output can
// be held without a name (O_TMPFILE); elsewhere, and for a named temporary
// file, finish_output flushes each output as it comes.
class durable_batch {
public:
    durable_batch();
    durable_batch(const durable_batch&) = delete;
    durable_batch& operator=(const durable_batch&) = delete;
    // Outputs never settled are let go: their earlier outputs stay.
    ~durable_batch();

    // Takes a complete output without a name that replaces an earlier one
    // (finish_output asks); false where the batch cannot hold it.
    bool hold(pending_output& output, const file_place& output_place);
    // Whether the batch holds as many files or bytes as it may, or as many
    // descriptors as leave room for the `walk_depth` folders a walk holds
    // open and for the run's other files: settle() now.
    bool full(std::size_t walk_depth = 0) const;

    struct failure {
        std::filesystem::path output;
        int error;
    };
    // The flush, then each output renamed over its earlier one. The outputs
    // that failed, in order, each with its errno: after a failed flush,
    // every output that it was to make durable.
    std::vector<failure> settle();

private:
    struct held_output {
        int descriptor;
        std::filesystem::path path;
        std::size_t folder;    // its folder among folders_; SIZE_MAX: the current folder
        std::uint64_t device;  // the file system it is on, which settle() flushes
    };
    // The batch's own copy of a folder's descriptor, one for all the outputs held in it.
    struct held_folder {
        int descriptor;
        file_identity identity;
    };
    std::optional<std::size_t> folder_of(int descriptor);

    std::vector<held_output> held_;
    std::vector<held_folder> folders_;
    std::uint64_t bytes_ = 0;
    std::size_t most_descriptors_;
};

}  // namespace tavrik
