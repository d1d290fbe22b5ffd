#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "fs/descriptors.hpp"
#include "fs/descriptors_halves.hpp"
#include "fs/file_identity.hpp"
#include "fs/windows_halves.hpp"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace tavrik {

fs_result<std::size_t> read_some(int descriptor, char* data, std::size_t size) {
    return count_or_error(_read(descriptor, data, static_cast<unsigned>(std::min(size, largest_call))));
}

fs_result<std::size_t> write_some(int descriptor, const char* data, std::size_t size) {
    return count_or_error(_write(descriptor, data, static_cast<unsigned>(std::min(size, largest_call))));
}

// Its size, last write and creation: Windows keeps no time of a change.
file_state state_of_information(std::uint64_t size, std::uint64_t last_write, std::uint64_t creation) {
    return {size, static_cast<std::int64_t>(last_write), static_cast<std::int64_t>(creation)};
}

// By the size and the times alone, which every handle to a file gives: a
// handle inherited through a shell's redirect under wine gives no
// GetFileInformationByHandle (it asks the volume too), and a file whose
// state cannot be had counts as changed.
std::optional<file_state> state_of(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    LARGE_INTEGER size{};
    FILETIME creation{};
    FILETIME last_access{};
    FILETIME last_write{};
    if (handle == INVALID_HANDLE_VALUE || GetFileSizeEx(handle, &size) == 0 ||
        GetFileTime(handle, &creation, &last_access, &last_write) == 0) {
        return std::nullopt;
    }
    const auto whole = [](const FILETIME& time) {
        return (std::uint64_t{time.dwHighDateTime} << 32U) | time.dwLowDateTime;
    };
    return state_of_information(static_cast<std::uint64_t>(size.QuadPart), whole(last_write), whole(creation));
}

descriptor_source::descriptor_source(int descriptor) : descriptor_{descriptor} {
    struct _stat64 status {};
    if (_fstat64(descriptor_, &status) != 0) return;
    const bool regular_file = (status.st_mode & _S_IFMT) == _S_IFREG;
    if (regular_file) {
        size_ = static_cast<std::uint64_t>(status.st_size);
        opened_state_ = state_of(descriptor_);
    }
    permissions_ = static_cast<std::filesystem::perms>(status.st_mode) & std::filesystem::perms::all;
    identity_ = regular_file_identity(descriptor_);
}

// A name in a Windows folder cannot become a FIFO: `in_folder` changes nothing.
fs_result<int> open_for_reading(const file_place& file, bool /*in_folder*/) {
    const int descriptor = _wopen(system_path(file.path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) return fs_result<int>::failed(errno);
    return descriptor;
}

int error_number_of(unsigned long error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

fs_status close_descriptor(int descriptor) {
    if (_close(descriptor) != 0) return fs_status::failed(errno);
    return {};
}

// Binary mode, so that the bytes of a waypoint file pass as they are.
int standard_input() {
    _setmode(0, _O_BINARY);
    return 0;
}

int standard_output() {
    _setmode(1, _O_BINARY);
    return 1;
}

}  // namespace tavrik
