/*
 * Opens, checks and lists folders through the Windows API for the shared walk. hold_named and
 * hold_below both go through open_and_list, which opens a handle, reads the folder's attributes
 * from it, and then has list_folder read the entries by path. A folder that fails or turns out to
 * be a reparse point comes back with its handle already closed; otherwise the caller holds the
 * handle until let_go.
 */
#include <cerrno>

#include "fs/folders_halves.hpp"
#include "fs/windows_halves.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavrik {
namespace {

// Windows hides an entry by its attributes as well as by its name.
bool hidden_by_attributes(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

HANDLE handle_of(const held_folder& folder) { return static_cast<HANDLE>(folder.hold); }

// Opens the folder, a subfolder (`own_only`) without following a reparse
// point, asks whether it is one, and lists it. Shared for reading and
// writing but not for deleting, so that it cannot be renamed or replaced
// while it is held; its files are looked up by their whole paths.
held_folder open_and_list(const std::filesystem::path& path, bool own_only) {
    held_folder opened;
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (own_only ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(system_path(path.empty() ? L"." : path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        opened.listing = fs_result<folder_listing>::failed(error_number_of(GetLastError()));
        return opened;
    }
    // Kept before the checks, so that the one let_go at the end closes it whichever check fails.
    opened.hold = handle;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) == 0) {
        opened.listing = fs_result<folder_listing>::failed(error_number_of(GetLastError()));
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // CreateFileW opens a plain file just as well, so a path that leads to one is refused
        // here.
        opened.listing = fs_result<folder_listing>::failed(ENOTDIR);
    } else if (own_only && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Not a failure: the listing stays empty and ok, and only this flag tells it from an empty
        // folder.
        opened.reparse_point = true;
    } else {
        opened.listing = list_folder(path);
        opened.identity = identity_of_handle(handle);
    }
    if (!opened.listing.ok() || opened.reparse_point) let_go(opened);
    return opened;
}

}  // namespace

void let_go(held_folder& folder) {
    if (folder.held()) CloseHandle(handle_of(folder));
    // A second call then does nothing.
    folder.hold = nullptr;
}

held_folder hold_named(const std::filesystem::path& named) { return open_and_list(named, false); }

held_folder hold_below(const held_folder& /*parent*/, const std::filesystem::path& path) {
    return open_and_list(path, true);
}

bool walk_passes_over_folder(const std::filesystem::path& folder) {
    if (walk_passes_over(folder.filename().native())) return true;
    const DWORD attributes = GetFileAttributesW(system_path(folder).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it must be ruled out before a bit is tested. A
    // folder that cannot be asked is not passed over.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (hidden_by_attributes(attributes) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(system_path(path.empty() ? L"." : path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

fs_result<folder_listing> list_folder(const std::filesystem::path& folder) {
    folder_listing listing;
    const std::filesystem::path pattern = system_path(folder.empty() ? std::filesystem::path{L"."} : folder) / L"*";
    WIN32_FIND_DATAW entry{};
    // One listing per folder, in large pieces, without the short 8.3 names.
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // No entry matched, as in the root of an empty drive: an empty listing, not a failure.
        if (error != ERROR_FILE_NOT_FOUND) return fs_result<folder_listing>::failed(error_number_of(error));
        return listing;
    }
    do {
        const DWORD attributes = entry.dwFileAttributes;
        // continue still runs the loop's condition, so the next entry is fetched.
        if (walk_passes_over(entry.cFileName) || hidden_by_attributes(attributes)) continue;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The folder bit is looked at first, so a folder named folder.wpt is a subfolder,
            // never a file.
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) listing.subfolders.emplace_back(entry.cFileName);
        } else if (is_waypoint_file_name(entry.cFileName)) {
            listing.files.emplace_back(entry.cFileName);
        }
    } while (FindNextFileW(search, &entry) != 0);
    // Read before FindClose, which may change it. Any end but ERROR_NO_MORE_FILES drops what was
    // gathered so far.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return fs_result<folder_listing>::failed(error_number_of(error));
    sort_by_name(listing.files);
    sort_by_name(listing.subfolders);
    return listing;
}

}  // namespace tavrik
