#include "fs/descriptors.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavrik {
namespace {

// No more than this at a time: a Windows read or write takes an unsigned int.
constexpr std::size_t largest_call = std::size_t{1} << 30U;

#ifdef _WIN32
long long read_some(int descriptor, char* data, std::size_t size) {
    return _read(descriptor, data, static_cast<unsigned>(std::min(size, largest_call)));
}
long long write_some(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(std::min(size, largest_call)));
}
#else
long long read_some(int descriptor, char* data, std::size_t size) {
    return ::read(descriptor, data, std::min(size, largest_call));
}
long long write_some(int descriptor, const char* data, std::size_t size) {
    return ::write(descriptor, data, std::min(size, largest_call));
}
#endif

#ifdef _WIN32
std::optional<file_state> state_of(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
    const auto whole = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32U) | low; };
    return file_state{whole(information.nFileSizeHigh, information.nFileSizeLow),
                      static_cast<std::int64_t>(
                          whole(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime)),
                      static_cast<std::int64_t>(
                          whole(information.ftCreationTime.dwHighDateTime, information.ftCreationTime.dwLowDateTime))};
}
#else
// Times in nanoseconds, so that a change within the same second is seen.
file_state state_of(const struct stat& status) {
    constexpr std::int64_t nanoseconds = 1'000'000'000;
    return {static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * nanoseconds + status.st_mtim.tv_nsec,
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * nanoseconds + status.st_ctim.tv_nsec};
}
std::optional<file_state> state_of(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return state_of(status);
}
#endif

}  // namespace

bool descriptor_source::changed_since_opened() const {
    if (!regular()) return false;
    return !opened_state_ || state_of(descriptor_) != opened_state_;
}

std::size_t descriptor_source::read(char* data, std::size_t size) {
    while (true) {
        const long long count = read_some(descriptor_, data, size);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno == EINTR) continue;
        fail(errno);
        return 0;
    }
}

descriptor_source::descriptor_source(int descriptor) : descriptor_{descriptor} {
#ifdef _WIN32
    struct _stat64 status {};
    if (_fstat64(descriptor_, &status) != 0) return;
    const bool regular_file = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return;
    const bool regular_file = S_ISREG(status.st_mode);
#endif
    if (regular_file) size_ = static_cast<std::uint64_t>(status.st_size);
    permissions_ = static_cast<std::filesystem::perms>(status.st_mode) & std::filesystem::perms::all;
#ifdef _WIN32
    identity_ = regular_file_identity(descriptor_);
    if (regular_file) opened_state_ = state_of(descriptor_);
#else
    identity_ = file_identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (regular_file) opened_state_ = state_of(status);
#endif
}

bool descriptor_sink::write(std::string_view data) {
    while (!data.empty()) {
        const long long count = write_some(descriptor_, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            fail(count == 0 ? EIO : errno);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

int open_for_reading(const file_place& file, bool found) {
#ifdef _WIN32
    static_cast<void>(found);  // a name in a Windows folder cannot become a FIFO
    return _wopen(system_path(file.path).c_str(), _O_RDONLY | _O_BINARY);
#else
    // A regular file's reads never wait, O_NONBLOCK or not: the flag stays.
    return ::openat(file.folder, file.from_folder(), O_RDONLY | O_CLOEXEC | (found ? O_NONBLOCK : 0));
#endif
}

#ifdef _WIN32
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
#endif

int close_descriptor(int descriptor) {
#ifdef _WIN32
    return _close(descriptor);
#else
    return ::close(descriptor);
#endif
}

int standard_input() {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
    return 0;
}

int standard_output() {
#ifdef _WIN32
    _setmode(1, _O_BINARY);
#endif
    return 1;
}

}  // namespace tavrik
