/*
 * Turns a file_place into the name its system calls look up, and opens the folders that outputs go
 * to. On POSIX systems open_output_folder steps down from the root holding one folder open at a
 * time, and the caller owns the last descriptor. On Windows the folders are made by path and there
 * is no descriptor to close.
 */
#include "file_place.hpp"

#include <cerrno>
#include <string_view>
#include <system_error>

#include "descriptors.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrik {

// The pointer leads into `path` itself, so it holds only while the place lives and its path is
// unchanged.
const std::filesystem::path::value_type* file_place::from_folder() const {
    const auto& whole = path.native();
    if (folder == current_folder) return whole.c_str();
    const auto separator = whole.find_last_of(std::filesystem::path::preferred_separator);
    // For "maps/a.wpt" the separator is at 4, so the name starts at 5: "a.wpt".
    return whole.c_str() + (separator == std::filesystem::path::string_type::npos ? 0 : separator + 1);
}

#ifdef _WIN32
void close_folder(int /*descriptor*/) {}

int open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative, int& error) {
    std::error_code made;
    std::filesystem::create_directories(system_path(root / relative), made);
    error = made.value();
    return current_folder;
}
#else
namespace {

// The folder `name` of `parent`, made where missing; never a link.
int open_or_make(int parent, const char* name, int how) {
    // Opens at most twice: a folder still missing after mkdirat is an error, not a reason to loop.
    // EEXIST means another process made it first, so it is opened like any other.
    for (bool made = false;; made = true) {
        const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | how);
        if (descriptor >= 0 || errno != ENOENT || made) return descriptor;
        if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
    }
}

}  // namespace

int open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative, int& error) {
    int descriptor = -1;
    std::error_code made;
    std::filesystem::create_directories(root, made);  // -o's own folder, named by the user: links followed
    descriptor = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto part = relative.begin(); descriptor >= 0 && part != relative.end(); ++part) {
        if (part->empty() || *part == ".") continue;
        const int below = open_or_make(descriptor, part->c_str(), O_NOFOLLOW);
        // close may overwrite errno, which the last line still needs.
        const int saved = errno;
        ::close(descriptor);
        errno = saved;
        descriptor = below;
    }
    // A failure is never reported as 0, which callers read as success.
    error = descriptor >= 0 ? 0 : (errno != 0 ? errno : EIO);
    return descriptor;
}

void close_folder(int descriptor) {
    if (descriptor != current_folder) ::close(descriptor);
}
#endif

}  // namespace tavrik
