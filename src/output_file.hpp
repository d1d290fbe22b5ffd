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

#include <filesystem>

#include "file_place.hpp"

namespace tavrik {

struct pending_output {
    int descriptor = -1;
    file_place temporary;         // its name while it has one
    bool kept_read_only = false;  // refused: the earlier output is read-only to the user

    pending_output() = default;
    pending_output(const pending_output&) = delete;
    pending_output& operator=(const pending_output&) = delete;
    // Whatever ends its conversion early, a failure or an exception, leaves
    // no descriptor, no file and no name for the interrupt handler behind.
    ~pending_output();
};

// Creates the temporary file beside the output, with `permissions` less the
// umask from the start; a name it has is watched by the interrupt handler.
// 0, or the errno of the failure. An earlier output that the user may not
// write (the read-only attribute on Windows; the permission bits, with
// root's privilege, elsewhere) is kept: EACCES, here or from finish_output,
// before anything replaces it.
int start_output(const file_place& output_place, std::filesystem::perms permissions, pending_output& output);

// Makes the complete file the output: a new output that replaces nothing
// is linked to its name where the system allows it; otherwise it is
// flushed to the disk first when it replaces an earlier output, so that a
// power cut cannot leave the rename without the data, then closed and
// renamed over the output path. 0, or the
// errno of the failure, after which nothing of it is left.
int finish_output(pending_output& output, const file_place& output_place);

}  // namespace tavrik
