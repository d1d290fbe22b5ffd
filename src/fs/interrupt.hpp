#pragma once

// A run stopped from outside (Ctrl-C, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or the console window closed) removes the temporary file it was
// writing, so that an interrupted run leaves nothing of its own behind and an
// earlier output whole. Then it ends the way it was asked to: killed by that
// signal, or on Windows with STATUS_CONTROL_C_EXIT.

#include <filesystem>
#include <functional>

#include "fs/file_place.hpp"

namespace tavrik {

// Installs the handlers. A signal that the process was started with ignored
// (nohup, a background job of a shell script) stays ignored.
void remove_temporary_file_on_interrupt();

// The file an interruption would remove from now on, until
// forget_temporary_file; the handler keeps a copy of its name. On POSIX
// systems it removes the name from the descriptor of its folder, which
// stays open while the file is watched: at any depth, and wherever the
// folder was moved meanwhile. On Windows by its whole path (\\?\ when long).
void watch_temporary_file(const file_place& place);
void forget_temporary_file();

// Calls `start`, which starts threads, so that the threads it starts take
// no interrupt: the handler runs on the thread that watches the temporary
// file, never beside it.
void start_without_interrupts(const std::function<void()>& start);

}  // namespace tavrik
