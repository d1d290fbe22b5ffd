#include "fs/file_place.hpp"

#include <cerrno>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrik {

const std::filesystem::path::value_type* file_place::from_folder() const {
    const auto& whole = path.native();
    if (folder == current_folder) return whole.c_str();
    const auto separator = whole.find_last_of(std::filesystem::path::preferred_separator);
    return whole.c_str() + (separator == std::filesystem::path::string_type::npos ? 0 : separator + 1);
}

#ifdef _WIN32
std::filesystem::path system_path(const std::filesystem::path& path) {
    // MAX_PATH less the 12 characters that the old limit keeps free in a
    // folder's path for an 8.3 name inside it.
    constexpr std::size_t long_path = MAX_PATH - 12;
    const std::wstring_view text = path.native();
    if (text.starts_with(L"\\\\?\\") || (path.is_absolute() && text.size() < long_path)) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).make_preferred();
    if (error || absolute.native().size() < long_path) return path;
    const std::wstring_view whole = absolute.native();
    if (whole.starts_with(L"\\\\")) return std::wstring{L"\\\\?\\UNC\\"} + std::wstring{whole.substr(2)};
    return std::wstring{L"\\\\?\\"} + std::wstring{whole};
}
#else
std::filesystem::path system_path(const std::filesystem::path& path) { return path; }
#endif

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
    for (bool made = false;; made = true) {
        const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | how);
        if (descriptor >= 0 || errno != ENOENT || made) return descriptor;
        if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) return -1;
    }
}

}  // namespace

int open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative, int& error) {
    std::error_code made;
    std::filesystem::create_directories(root, made);  // -o's own folder, named by the user: links followed
    int descriptor = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        // A folder that could not be made says why (EACCES, EROFS), not only that it is missing.
        error = made ? made.value() : errno;
        return -1;
    }
    for (auto part = relative.begin(); descriptor >= 0 && part != relative.end(); ++part) {
        if (part->empty() || *part == ".") continue;
        const int below = open_or_make(descriptor, part->c_str(), O_NOFOLLOW);
        const int saved = errno;
        ::close(descriptor);
        errno = saved;
        descriptor = below;
    }
    error = descriptor >= 0 ? 0 : (errno != 0 ? errno : EIO);
    return descriptor;
}

void close_folder(int descriptor) {
    if (descriptor != current_folder) ::close(descriptor);
}
#endif

}  // namespace tavrik
