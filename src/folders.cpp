#include "folders.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "descriptors.hpp"
#include "file_identity.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tavrik {
namespace {

// The folder itself and its parent, passed over whatever the rule for hidden
// names: entering them would walk the whole file system.
bool is_self_or_parent(std::basic_string_view<std::filesystem::path::value_type> name) {
    return name.size() <= 2 && !name.empty() && name.find_first_not_of('.') == decltype(name)::npos;
}

void sort_by_name(std::vector<std::filesystem::path>& names) { std::sort(names.begin(), names.end(), comes_before); }

// Whether names sorted by comes_before hold one the file system takes for `name`.
bool sorted_names_hold(const std::vector<std::filesystem::path>& names, const std::filesystem::path& name) {
    const auto key = compared_name(name);
    const auto at = std::lower_bound(
        names.begin(), names.end(), key,
        [](const std::filesystem::path& listed, const auto& wanted) { return compared_name(listed) < wanted; });
    return at != names.end() && compared_name(*at) == key;
}

#ifndef _WIN32
enum class entry_kind { file, folder, other };

// What a link or an entry of unknown type leads to, as far as a run takes it:
// a link to a regular file is a file, a link to a folder is not entered.
entry_kind kind_at(int folder, const char* name, bool through_link) {
    struct stat status {};
    if (::fstatat(folder, name, &status, through_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return entry_kind::other;
    if (S_ISREG(status.st_mode)) return entry_kind::file;
    if (S_ISDIR(status.st_mode) && !through_link) return entry_kind::folder;
    if (S_ISLNK(status.st_mode)) return kind_at(folder, name, true);
    return entry_kind::other;
}

// The file system's own type where it gives one, so that a folder of plain
// files costs no look at each; a look only for links and unknown types.
entry_kind kind_of(int folder, const dirent& entry, bool waypoint_name) {
    switch (entry.d_type) {
        case DT_REG:
            return entry_kind::file;
        case DT_DIR:
            return entry_kind::folder;
        case DT_LNK:
            return waypoint_name ? kind_at(folder, entry.d_name, true) : entry_kind::other;
        case DT_UNKNOWN:
            return kind_at(folder, entry.d_name, false);
        default:
            return entry_kind::other;
    }
}
#endif

}  // namespace

bool holds_name(const folder_listing& listing, const std::filesystem::path& name) {
    return sorted_names_hold(listing.files, name) || sorted_names_hold(listing.subfolders, name);
}

#ifdef _WIN32
bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(system_path(path.empty() ? L"." : path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
bool is_folder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}
#endif

#ifdef _WIN32
bool comes_before(const std::filesystem::path& left, const std::filesystem::path& right) {
    const std::wstring left_folded = compared_name(left);
    const std::wstring right_folded = compared_name(right);
    if (left_folded != right_folded) return left_folded < right_folded;
    return left.native() < right.native();
}

folder_listing list_folder(const std::filesystem::path& folder) {
    folder_listing listing;
    const std::filesystem::path pattern = system_path(folder.empty() ? std::filesystem::path{L"."} : folder) / L"*";
    WIN32_FIND_DATAW entry{};
    // One listing per folder, in large pieces, without the short 8.3 names.
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) listing.error = error_number_of(error);
        return listing;
    }
    do {
        const DWORD attributes = entry.dwFileAttributes;
        if (is_self_or_parent(entry.cFileName) || is_hidden_name(entry.cFileName) ||
            (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            continue;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) listing.subfolders.emplace_back(entry.cFileName);
        } else if (is_waypoint_file_name(entry.cFileName)) {
            listing.files.emplace_back(entry.cFileName);
        }
    } while (FindNextFileW(search, &entry) != 0);
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) listing.error = error_number_of(error);
    FindClose(search);
    sort_by_name(listing.files);
    sort_by_name(listing.subfolders);
    return listing;
}
#else
bool comes_before(const std::filesystem::path& left, const std::filesystem::path& right) {
    return left.native() < right.native();
}

folder_listing list_folder(const std::filesystem::path& folder) {
    folder_listing listing;
    DIR* const stream = ::opendir(folder.empty() ? "." : folder.c_str());
    if (stream == nullptr) {
        listing.error = known_error(errno);
        return listing;
    }
    const int descriptor = ::dirfd(stream);
    while (true) {
        errno = 0;
        const dirent* const entry = ::readdir(stream);
        if (entry == nullptr) {
            listing.error = errno;
            break;
        }
        if (is_self_or_parent(entry->d_name) || is_hidden_name(entry->d_name)) continue;
        const bool waypoint_name = is_waypoint_file_name(entry->d_name);
        switch (kind_of(descriptor, *entry, waypoint_name)) {
            case entry_kind::file:
                if (waypoint_name) listing.files.emplace_back(entry->d_name);
                break;
            case entry_kind::folder:
                listing.subfolders.emplace_back(entry->d_name);
                break;
            case entry_kind::other:
                break;
        }
    }
    ::closedir(stream);
    sort_by_name(listing.files);
    sort_by_name(listing.subfolders);
    return listing;
}
#endif

}  // namespace tavrik
