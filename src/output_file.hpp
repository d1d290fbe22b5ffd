#pragma once

// The new output while it is written: a temporary file in the output's
// folder, which becomes the output by a rename only once it is complete, so
// that a failed or interrupted run leaves no file of its own and an earlier
// output whole.

#include <filesystem>

namespace tavrik {

struct pending_output {
    int descriptor = -1;
    std::filesystem::path temporary;  // its name while it has one
};

// Creates the temporary file beside the output, with `permissions` less the
// umask from the start, watched by the interrupt handler. 0, or the errno of
// the failure.
int start_output(const std::filesystem::path& output_path, std::filesystem::perms permissions, pending_output& output);

// Closes the complete file and renames it over the output path. 0, or the
// errno of the failure, after which nothing of it is left.
int finish_output(pending_output& output, const std::filesystem::path& output_path);

// Closes and removes it, after a failure.
void abandon_output(pending_output& output);

}  // namespace tavrik
