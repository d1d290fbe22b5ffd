#include "output_file.hpp"

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "descriptors.hpp"
#include "interrupt.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavrik {
namespace {

// A name in the output's own folder, so that the final rename stays on one file system.
std::filesystem::path temporary_path_beside(const std::filesystem::path& output_path) {
    static std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32U) | random();
    std::string name(16, '0');
    for (std::size_t digit = 0; digit < name.size(); ++digit) {
        name[digit] = "0123456789abcdef"[(tag >> (4 * digit)) & 0xFU];
    }
    return output_path.parent_path() / ("~tavrik-" + name + ".tmp");
}

#ifdef _WIN32
// The errno of the few reasons a new file cannot be made.
int error_number_of(DWORD error) {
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
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// Shared for deletion, so that an interrupted run can remove it while it is open.
int create_new_file(const std::filesystem::path& path, std::filesystem::perms /*permissions*/) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = error_number_of(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (descriptor < 0) CloseHandle(handle);
    return descriptor;
}
#else
// Made by this call alone (never through a link), with the permissions given,
// less the umask, from the start.
int create_new_file(const std::filesystem::path& path, std::filesystem::perms permissions) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
}
#endif

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

int start_output(const std::filesystem::path& output_path, std::filesystem::perms permissions, pending_output& output) {
    while (true) {
        output.temporary = temporary_path_beside(output_path);
        watch_temporary_file(output.temporary);
        output.descriptor = create_new_file(output.temporary, permissions);
        if (output.descriptor >= 0) return 0;
        const int error = errno;
        forget_temporary_file();  // the name may be another's
        output.temporary.clear();
        if (error != EEXIST) return error;
    }
}

int finish_output(pending_output& output, const std::filesystem::path& output_path) {
    // Closed before the rename: Windows refuses to replace a file that is
    // open, and the output path may lead to the input itself.
    int error = close_descriptor(output.descriptor) == 0 ? 0 : errno;
    output.descriptor = -1;
    if (error == 0) {
        std::error_code renamed;
        std::filesystem::rename(output.temporary, output_path, renamed);
        error = renamed.value();
    }
    if (error != 0) remove_quietly(output.temporary);
    forget_temporary_file();
    output.temporary.clear();
    return error;
}

void abandon_output(pending_output& output) {
    if (output.descriptor >= 0) close_descriptor(output.descriptor);
    output.descriptor = -1;
    if (!output.temporary.empty()) remove_quietly(output.temporary);
    forget_temporary_file();
    output.temporary.clear();
}

}  // namespace tavrik
