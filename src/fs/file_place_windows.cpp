#include <string_view>
#include <system_error>

#include "fs/file_place.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavrik {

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

// Windows has no open relative to a folder: the outputs are written by their
// whole paths, and there is no folder's descriptor to let go of.
void close_folder(int /*descriptor*/) {}

fs_result<int> open_output_folder(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::error_code made;
    std::filesystem::create_directories(system_path(root / relative), made);
    if (made) return fs_result<int>::failed(made.value());
    return current_folder;
}

}  // namespace tavrik
