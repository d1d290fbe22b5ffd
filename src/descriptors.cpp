/*
 * Carries a conversion's bytes through plain descriptors on Windows and POSIX, with the
 * differences between the two kept to small helpers behind #ifdef. The source and the sink loop
 * over capped system calls, repeat those a signal interrupted, and record the errno of any other
 * failure for the caller to look up afterwards. Neither closes its descriptor: whoever opened it
 * does so through close_descriptor once the conversion is done. The rest opens files, readies the
 * standard streams and tells whether two descriptors lead to one file.
 */
#include "descriptors.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "file_identity.hpp"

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

}  // namespace

// Gives what one successful call delivers, which may be less than `size`. A 0 stands for the end
// of the input and for a failure alike, so the caller has to look at error() to tell them apart.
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
    // A failed look is no error here: size and permissions stay unknown, and reading may still go
    // on.
    if (_fstat64(descriptor_, &status) != 0) return;
    const bool regular = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return;
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (regular) size_ = static_cast<std::uint64_t>(status.st_size);
    // st_mode holds the file type as well; the mask leaves the permission bits alone.
    permissions_ = static_cast<std::filesystem::perms>(status.st_mode) & std::filesystem::perms::all;
}

// A call may take only part of the data, so the loop goes on with what is left: 3 GiB needs at
// least three calls of 1 GiB.
bool descriptor_sink::write(std::string_view data) {
    while (!data.empty()) {
        const long long count = write_some(descriptor_, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A call that returns 0 sets no errno, so EIO stands in and the failure still has a
            // number.
            fail(count == 0 ? EIO : errno);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

#ifdef _WIN32
std::filesystem::path system_path(const std::filesystem::path& path) {
    // MAX_PATH less the 12 characters that the old limit keeps free in a
    // folder's path for an 8.3 name inside it.
    constexpr std::size_t long_path = MAX_PATH - 12;
    const std::wstring_view text = path.native();
    // The limit is 260 - 12 = 248. A relative path goes on even when short: 20 characters below a
    // folder of 240 make 261 with the separator.
    if (text.starts_with(L"\\\\?\\") || (path.is_absolute() && text.size() < long_path)) return path;
    std::error_code error;
    // Behind the prefix Windows no longer takes / for a separator, so each must be a backslash
    // beforehand.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).make_preferred();
    if (error || absolute.native().size() < long_path) return path;
    const std::wstring_view whole = absolute.native();
    // A network path \\server\share becomes \\?\UNC\server\share, its own two backslashes dropped.
    if (whole.starts_with(L"\\\\")) return std::wstring{L"\\\\?\\UNC\\"} + std::wstring{whole.substr(2)};
    return std::wstring{L"\\\\?\\"} + std::wstring{whole};
}
#else
std::filesystem::path system_path(const std::filesystem::path& path) { return path; }
#endif

int open_for_reading(const file_place& file) {
#ifdef _WIN32
    // Without _O_BINARY the C runtime would turn CR LF into LF and end the input at a Ctrl-Z.
    return _wopen(system_path(file.path).c_str(), _O_RDONLY | _O_BINARY);
#else
    return ::openat(file.folder, file.from_folder(), O_RDONLY | O_CLOEXEC);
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

#ifdef _WIN32
bool same_file(int left, int right) {
    const auto handle = [](int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); };
    if (GetFileType(handle(left)) != FILE_TYPE_DISK || GetFileType(handle(right)) != FILE_TYPE_DISK) return false;
    const auto left_identity = identity_of_handle(handle(left));
    // The left identity is tested first, so that two failed lookups don't pass for one file.
    return left_identity && left_identity == identity_of_handle(handle(right));
}
#else
bool same_file(int left, int right) {
    struct stat left_status {};
    struct stat right_status {};
    if (::fstat(left, &left_status) != 0 || ::fstat(right, &right_status) != 0) return false;
    // Inode numbers are unique only within a device, so both must agree.
    return S_ISREG(left_status.st_mode) && S_ISREG(right_status.st_mode) && left_status.st_dev == right_status.st_dev &&
           left_status.st_ino == right_status.st_ino;
}
#endif

}  // namespace tavrik
