#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "fs/file_place.hpp"

namespace tavrik {
namespace {

// The folder `name` of `parent`, made where missing; never a link.
int open_or_make(int parent, const char* name, int how) {
    for (bool made = false;; made = true) {
        const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | how);
        if (descriptor >= 0 || errno != ENOENT || made) return descriptor;
        if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
    }
}

}  // namespace

std::filesystem::path system_path(const std::filesystem::path& path) { return path; }

fs_result<int> open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::error_code made;
    std::filesystem::create_directories(root, made);  // -o's own folder, named by the user: links followed
    int descriptor = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that could not be made says why (EACCES, EROFS), not only that it is missing.
    if (descriptor < 0) return fs_result<int>::failed(made ? made.value() : errno);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (part->empty() || *part == ".") continue;
        const int below = open_or_make(descriptor, part->c_str(), O_NOFOLLOW);
        const int error = errno;
        ::close(descriptor);
        if (below < 0) return fs_result<int>::failed(error);
        descriptor = below;
    }
    return descriptor;
}

void close_folder(int descriptor) {
    if (descriptor != current_folder) ::close(descriptor);
}

}  // namespace tavrik
