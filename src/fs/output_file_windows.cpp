#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "fs/descriptors.hpp"
#include "fs/interrupt.hpp"
#include "fs/output_batch.hpp"
#include "fs/output_file.hpp"
#include "fs/output_file_halves.hpp"
#include "fs/windows_halves.hpp"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace tavrik {
namespace {

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

// Whether the file is deleted when its last handle closes.
bool delete_on_close(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Shared for deletion, so that an interrupted run can remove it while it is
// open; and deleted when the process ends, however it ends, until
// finish_output keeps it. A descriptor, or -1 with errno set.
int create_temporary(const file_place& place) {
    const HANDLE handle = CreateFileW(place.path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = error_number_of(GetLastError());
        return -1;
    }
    if (!delete_on_close(handle, true)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        DeleteFileW(place.path.c_str());
        errno = error_number_of(error);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (descriptor < 0) CloseHandle(handle);
    return descriptor;
}

// The file is complete: it stays when its handle closes, and from now until
// the rename only the interrupt handler can remove it.
fs_status keep(const pending_output& output) {
    if (!delete_on_close(handle_of(output.descriptor), false))
        return fs_status::failed(error_number_of(GetLastError()));
    watch_temporary_file(output.temporary);
    return {};
}

}  // namespace

void remove_quietly(const file_place& place) {
    std::error_code ignored;
    std::filesystem::remove(place.path, ignored);
}

fs_status flush_to_disk(int descriptor) { return {FlushFileBuffers(handle_of(descriptor)) != 0 ? 0 : EIO}; }

// A read-only file keeps its attribute, a folder is never one.
standing_file look_at_output(const file_place& output) {
    const DWORD attributes = GetFileAttributesW(system_path(output.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // nothing there, or nothing to tell yet
    standing_file standing;
    standing.something = true;
    standing.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    standing.identity = identity_of(output, links::replaced);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !standing.folder) standing.access = EACCES;
    return standing;
}

// The temporary deletes itself when closed until it is kept: kept now,
// complete. (Windows refuses to replace a file that is open: the shared
// steps close it before the rename.)
// cppcheck-suppress constParameter ; the posix half names the temporary here
fs_status ready_to_rename(pending_output& output, const file_place& /*output_place*/) { return keep(output); }

fs_status rename_output(const file_place& from, const file_place& to) {
    std::error_code renamed;
    std::filesystem::rename(from.path, system_path(to.path), renamed);
    return {renamed.value()};
}

// Every output has a name from the start, not watched: it deletes itself
// until it is complete. The permissions are Windows' own.
fs_status start_output(const file_place& output_place, std::filesystem::perms /*permissions*/, pending_output& output) {
    output.kind = temporary_kind::self_deleting;
    return claim_fresh_name(output, output_place, false, [&output](const file_place& name) {
        output.descriptor = create_temporary(name);
        return fs_status{output.descriptor >= 0 ? 0 : known_error(errno)};
    });
}

// No batch on Windows: `batch` is always nothing.
fs_status finish_output(pending_output& output, const file_place& output_place, output_batch* /*batch*/,
                        const standing_judge& judge) {
    const standing_file standing = look_at_output(output_place);
    if (const fs_status refused = refusal_of(standing, judge, output); !refused.ok()) return refused;
    output.replaced = standing.identity;
    return replace_output(output, output_place, standing.something);
}

std::unique_ptr<output_batch> batch_for_this_system() { return nullptr; }

}  // namespace tavrik
