#pragma once

// A run stopped from outside (Ctrl-C, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or the console window closed) removes the temporary file it was
// writing, so that an interrupted run leaves nothing of its own behind and an
// earlier output whole. Then it ends the way it was asked to: killed by that
// signal, or on Windows with STATUS_CONTROL_C_EXIT.

#include <filesystem>

namespace tavrik {

// Installs the handlers. A signal that the process was started with ignored
// (nohup, a background job of a shell script) stays ignored.
void remove_temporary_file_on_interrupt();

// The file an interruption would remove from now on; the path must live until
// forget_temporary_file.
void watch_temporary_file(const std::filesystem::path& path);
void forget_temporary_file();

}  // namespace tavrik
