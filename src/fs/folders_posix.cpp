#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "fs/folders_halves.hpp"
#include "fs/posix_halves.hpp"

namespace tavrik {
namespace {

enum class entry_kind { file, folder, unreadable, other };

struct entry_look {
    entry_kind kind;
    int error = 0;  // of an unreadable entry
};

// What a link or an entry of unknown type leads to, as far as a run takes it:
// a link to a regular file is a file, a link to a folder is not entered, a
// link to nothing (or an entry gone since the listing) cannot be read.
entry_look kind_at(int folder, const char* name, bool through_link) {
    struct stat status {};
    if (::fstatat(folder, name, &status, through_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {entry_kind::unreadable, known_error(errno)};
    if (S_ISREG(status.st_mode)) return {entry_kind::file};
    if (S_ISDIR(status.st_mode) && !through_link) return {entry_kind::folder};
    if (S_ISLNK(status.st_mode)) return kind_at(folder, name, true);
    return {entry_kind::other};
}

// The file system's own type where it gives one, so that a folder of plain
// files costs no look at each; a look only for links and unknown types.
entry_look kind_of(int folder, const dirent& entry, bool waypoint_name) {
    switch (entry.d_type) {
        case DT_REG:
            return {entry_kind::file};
        case DT_DIR:
            return {entry_kind::folder};
        case DT_LNK:
            return waypoint_name ? kind_at(folder, entry.d_name, true) : entry_look{entry_kind::other};
        case DT_UNKNOWN:
            return kind_at(folder, entry.d_name, false);
        default:
            return {entry_kind::other};
    }
}

// The entries of an open folder, read to their end; the stream stays open.
fs_result<folder_listing> read_listing(DIR* stream) {
    folder_listing listing;
    const int descriptor = ::dirfd(stream);
    while (true) {
        errno = 0;
        const dirent* const entry = ::readdir(stream);
        if (entry == nullptr) {
            if (errno != 0) return fs_result<folder_listing>::failed(errno);
            break;
        }
        if (walk_passes_over(entry->d_name)) continue;
        const bool waypoint_name = is_waypoint_file_name(entry->d_name);
        const entry_look look = kind_of(descriptor, *entry, waypoint_name);
        switch (look.kind) {
            case entry_kind::file:
                if (waypoint_name) listing.files.emplace_back(entry->d_name);
                break;
            case entry_kind::folder:
                listing.subfolders.emplace_back(entry->d_name);
                break;
            case entry_kind::unreadable:
                if (waypoint_name) listing.unreadable.emplace_back(entry->d_name, look.error);
                break;
            case entry_kind::other:
                break;
        }
    }
    sort_by_name(listing.files);
    sort_by_name(listing.subfolders);
    std::sort(listing.unreadable.begin(), listing.unreadable.end(),
              [](const auto& left, const auto& right) { return comes_before(left.first, right.first); });
    return listing;
}

DIR* stream_of(const held_folder& folder) { return static_cast<DIR*>(folder.hold); }

// `how`: O_NOFOLLOW for a subfolder, which must be no link. Its stream and
// its descriptor are one open: the subfolders and files are opened from it.
held_folder open_and_list(int parent, const char* name, int how) {
    held_folder opened;
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | how);
    if (descriptor < 0) {
        opened.listing = fs_result<folder_listing>::failed(errno);
        return opened;
    }
    DIR* const stream = ::fdopendir(descriptor);
    if (stream == nullptr) {
        opened.listing = fs_result<folder_listing>::failed(errno);
        ::close(descriptor);
        return opened;
    }
    opened.hold = stream;
    opened.descriptor = descriptor;
    opened.listing = read_listing(stream);
    if (!opened.listing.ok()) {
        let_go(opened);
        return opened;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0) opened.identity = identity_of_status(status);
    return opened;
}

}  // namespace

void let_go(held_folder& folder) {
    if (folder.held()) ::closedir(stream_of(folder));
    folder.hold = nullptr;
    folder.descriptor = current_folder;
}

held_folder hold_named(const std::filesystem::path& named) {
    return open_and_list(AT_FDCWD, named.empty() ? "." : named.c_str(), 0);
}

// Opened once, from its parent, never through a link, then listed and its
// files opened through that same open.
held_folder hold_below(const held_folder& parent, const std::filesystem::path& path) {
    return open_and_list(parent.descriptor, path.filename().c_str(), O_NOFOLLOW);
}

bool walk_passes_over_folder(const std::filesystem::path& folder) {
    return walk_passes_over(folder.filename().native());
}

bool is_folder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

fs_result<folder_listing> list_folder(const std::filesystem::path& folder) {
    held_folder opened = open_and_list(AT_FDCWD, folder.empty() ? "." : folder.c_str(), 0);
    let_go(opened);
    return std::move(opened.listing);
}

}  // namespace tavrik
