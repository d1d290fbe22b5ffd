#pragma once

// Outputs that replace earlier ones, complete and without a name, held
// open until one flush makes them all durable at once; only then is each
// renamed over its earlier output. A power cut or a kill before the flush
// leaves every earlier output as it was; the cost of waiting for the disk
// is paid once a batch, not once a file. Linux's alone (durable_batch_linux.cpp),
// where an output can be held without a name (O_TMPFILE); elsewhere, and
// for a named temporary file, finish_output flushes each output as it comes.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "fs/file_place.hpp"
#include "fs/output_file.hpp"

namespace tavrik {

class output_batch {
public:
    output_batch() = default;
    output_batch(const output_batch&) = delete;
    output_batch& operator=(const output_batch&) = delete;
    // Outputs never settled are let go: their earlier outputs stay.
    virtual ~output_batch() = default;

    // Takes a complete output without a name that replaces an earlier one
    // (finish_output asks); false where the batch cannot hold it.
    [[nodiscard]] virtual bool hold(pending_output& output, const file_place& output_place) = 0;
    // Whether the batch holds as many files or bytes as it may, or as many
    // descriptors as leave room for the `walk_depth` folders a walk holds
    // open and for the run's other files: settle() now.
    virtual bool full(std::size_t walk_depth) const = 0;

    struct failure {
        std::filesystem::path output;
        int error;
    };
    // The flush, then each output renamed over its earlier one. The outputs
    // that failed, in order, each with its errno: after a failed flush,
    // every output that it was to make durable.
    [[nodiscard]] virtual std::vector<failure> settle() = 0;
};

// The batch of this system: Linux's; nothing on Windows, where a volume's
// flush needs an administrator and each output is flushed alone.
std::unique_ptr<output_batch> batch_for_this_system();

// Whether syncfs(2) of a kernel of this release (uname's) reports a
// failed write-back of the file system, which Linux does from 5.8 on.
bool syncfs_reports_errors(std::string_view release);

}  // namespace tavrik
