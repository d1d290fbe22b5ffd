#pragma once

// What the halves of the output protocol share: output_file.cpp, the
// half of each system (output_file_posix.cpp, output_file_windows.cpp) and
// Linux's batch (durable_batch_linux.cpp).

#include <functional>
#include <optional>

#include "fs/output_file.hpp"

namespace tavrik {

// What stands at an output's name, looked at once, as the output is about
// to take the name: whether anything does (then it is replaced, after a
// flush), a folder (which no rename replaces), what it is, and the errno
// that forbids writing it (EACCES for a read-only file), 0 when none does.
struct standing_file {
    bool something = false;
    bool folder = false;
    std::optional<file_identity> identity;
    int access = 0;
};
// Each system's look (output_file_posix.cpp, output_file_windows.cpp).
standing_file look_at_output(const file_place& output);

// Whether what stands at an output's name forbids the output to take it:
// a file `judge` refuses (EEXIST), or one the user may not write; ok when
// nothing does. `output.refusal` says why.
fs_status refusal_of(const standing_file& standing, const standing_judge& judge, pending_output& output);

// A fresh name in the output's own folder, so that the final rename stays
// on one file system.
file_place temporary_place_beside(const file_place& output);

// Puts a file at a fresh name beside the output with `make`, which answers
// as every call of fs/ does; another name is tried while the names taken are another's.
// `watched`: the name is watched by the interrupt handler from before the
// file exists.
fs_status claim_fresh_name(pending_output& output, const file_place& output_place, bool watched,
                           const std::function<fs_status(const file_place&)>& make);

// The temporary file has no name to watch or remove any more.
void forget_name(pending_output& output);

// Each system's: a file removed, whatever becomes of it.
void remove_quietly(const file_place& place);
// Each system's: the file's data on the disk.
fs_status flush_to_disk(int descriptor);
// Each system's: what a complete temporary needs before its rename (a name,
// or to be kept).
fs_status ready_to_rename(pending_output& output, const file_place& output_place);
// Each system's: the temporary renamed over the output path.
fs_status rename_output(const file_place& from, const file_place& to);
// The complete output renamed over the output path, the steps every system
// shares (output_file.cpp): flushed to the disk first where `flush`, so that
// a power cut cannot leave the rename without the data; made ready, closed,
// renamed; the temporary removed on a failure.
fs_status replace_output(pending_output& output, const file_place& output_place, bool flush);

}  // namespace tavrik
