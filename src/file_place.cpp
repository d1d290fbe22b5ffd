#include "file_place.hpp"

#include <string_view>

#ifndef _WIN32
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
int open_folder(const std::filesystem::path& /*folder*/) { return current_folder; }
void close_folder(int /*descriptor*/) {}
#else
int open_folder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return descriptor >= 0 ? descriptor : current_folder;
}

void close_folder(int descriptor) {
    if (descriptor != current_folder) ::close(descriptor);
}
#endif

}  // namespace tavrik
