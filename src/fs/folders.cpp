#include "fs/folders.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "fs/descriptors.hpp"
#include "fs/file_identity.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrik {
namespace {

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
folder_listing read_listing(DIR* stream) {
    folder_listing listing;
    const int descriptor = ::dirfd(stream);
    while (true) {
        errno = 0;
        const dirent* const entry = ::readdir(stream);
        if (entry == nullptr) {
            listing.error = errno;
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

// A folder opened and listed, held open while the walk is in it: its open
// stream, whose descriptor its subfolders and files are opened from.
struct held_folder {
    DIR* stream = nullptr;
    folder_listing listing;  // error set: it could not be opened or listed
    std::optional<file_identity> identity;
    bool reparse_point = false;  // never on POSIX systems: a link fails to open

    bool held() const { return stream != nullptr; }
    int descriptor() const { return ::dirfd(stream); }
};

void let_go(held_folder& folder) {
    if (folder.stream != nullptr) ::closedir(folder.stream);
    folder.stream = nullptr;
}

// `how`: O_NOFOLLOW for a subfolder, which must be no link.
held_folder open_and_list(int parent, const char* name, int how) {
    held_folder opened;
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | how);
    if (descriptor < 0) {
        opened.listing.error = known_error(errno);
        return opened;
    }
    opened.stream = ::fdopendir(descriptor);
    if (opened.stream == nullptr) {
        opened.listing.error = known_error(errno);
        ::close(descriptor);
        return opened;
    }
    opened.listing = read_listing(opened.stream);
    if (opened.listing.error != 0) {
        let_go(opened);
        return opened;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0)
        opened.identity =
            file_identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return opened;
}

// A folder named is taken wherever it leads, a link included.
held_folder hold_named(const std::filesystem::path& named) {
    return open_and_list(AT_FDCWD, named.empty() ? "." : named.c_str(), 0);
}

// A subfolder is opened once, from its parent, never through a link, then
// listed and its files opened through that same open.
held_folder hold_below(const held_folder& parent, const std::filesystem::path& /*path*/,
                       const std::filesystem::path& name) {
    return open_and_list(parent.descriptor(), name.c_str(), O_NOFOLLOW);
}
#endif

std::function<void(const std::filesystem::path&)>& before_entering() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

}  // namespace

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
    std::filesystem::path result = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : result;
}

void set_before_entering(std::function<void(const std::filesystem::path&)> hook) {
    before_entering() = std::move(hook);
}

bool holds_name(const folder_listing& listing, const std::filesystem::path& name) {
    return sorted_names_hold(listing.files, name) || sorted_names_hold(listing.subfolders, name);
}

#ifdef _WIN32
namespace {

// Windows hides an entry by its attributes as well as by its name.
bool hidden_by_attributes(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// The listing's rule for a folder below the one named, asked of the folder
// itself: passed over when hidden, by name or attributes, or a reparse point.
bool walk_passes_over_folder(const std::filesystem::path& folder) {
    if (walk_passes_over(folder.filename().native())) return true;
    const DWORD attributes = GetFileAttributesW(system_path(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (hidden_by_attributes(attributes) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

}  // namespace

bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(system_path(path.empty() ? L"." : path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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
        if (walk_passes_over(entry.cFileName) || hidden_by_attributes(attributes)) continue;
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

namespace {

// A folder opened and listed, held open while the walk is in it: shared for
// reading and writing but not for deleting, so that it cannot be renamed or
// replaced. Its files are looked up by their whole paths.
struct held_folder {
    HANDLE handle = INVALID_HANDLE_VALUE;
    folder_listing listing;  // error set: it could not be opened or listed
    std::optional<file_identity> identity;
    bool reparse_point = false;  // a subfolder that is one now: never entered

    bool held() const { return handle != INVALID_HANDLE_VALUE; }
    int descriptor() const { return current_folder; }
};

void let_go(held_folder& folder) {
    if (folder.handle != INVALID_HANDLE_VALUE) CloseHandle(folder.handle);
    folder.handle = INVALID_HANDLE_VALUE;
}

// Opens the folder, a subfolder (`own_only`) without following a reparse
// point, asks whether it is one, and lists it.
held_folder open_and_list(const std::filesystem::path& path, bool own_only) {
    held_folder opened;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (own_only ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    opened.handle = CreateFileW(system_path(path.empty() ? L"." : path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (opened.handle == INVALID_HANDLE_VALUE) {
        opened.listing.error = error_number_of(GetLastError());
        return opened;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(opened.handle, FileAttributeTagInfo, &tag, sizeof tag) == 0) {
        opened.listing.error = error_number_of(GetLastError());
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        opened.listing.error = ENOTDIR;
    } else if (own_only && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        opened.reparse_point = true;
    } else {
        opened.listing = list_folder(path);
        opened.identity = identity_of_handle(opened.handle);
    }
    if (opened.listing.error != 0 || opened.reparse_point) let_go(opened);
    return opened;
}

held_folder hold_named(const std::filesystem::path& named) { return open_and_list(named, false); }

held_folder hold_below(const held_folder& /*parent*/, const std::filesystem::path& path,
                       const std::filesystem::path& /*name*/) {
    return open_and_list(path, true);
}

}  // namespace
#else
namespace {

// The listing's rule for a folder below the one named, asked of the folder
// itself: passed over when its name is hidden.
bool walk_passes_over_folder(const std::filesystem::path& folder) {
    return walk_passes_over(folder.filename().native());
}

}  // namespace

bool is_folder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

folder_listing list_folder(const std::filesystem::path& folder) {
    held_folder opened = open_and_list(AT_FDCWD, folder.empty() ? "." : folder.c_str(), 0);
    let_go(opened);
    return std::move(opened.listing);
}

#endif

namespace {

// The waypoint files in a folder's tree, each subfolder opened from its
// parent as the walk opens it and let go of before the next; without
// `outputs`, those named as outputs left out. Stops once it has counted
// `enough`.
std::uint64_t waypoint_files_in_tree(const held_folder& folder, const std::filesystem::path& path, bool outputs,
                                     std::uint64_t enough) {
    const auto& files = folder.listing.files;
    auto count = static_cast<std::uint64_t>(std::count_if(
        files.begin(), files.end(), [outputs](const auto& name) { return outputs || !is_output_name(name.native()); }));
    for (const auto& name : folder.listing.subfolders) {
        if (count >= enough) break;
        held_folder below = hold_below(folder, path / name, name);
        if (below.held()) count += waypoint_files_in_tree(below, path / name, outputs, enough - count);
        let_go(below);
    }
    return count;
}

}  // namespace

// A folder of the walk, held open until the walk leaves it.
struct folder_walk::frame {
    std::filesystem::path path;
    std::filesystem::path relative;
    held_folder folder;
    std::vector<std::filesystem::path> subfolders;  // those still to enter, with -r
    std::size_t next = 0;
};

folder_walk::folder_walk(bool recursive) : recursive_{recursive} {}

std::size_t folder_walk::depth() const { return open_.size(); }

folder_walk::~folder_walk() {
    while (!open_.empty()) let_go_of_top();
}

void folder_walk::let_go_of_top() {
    let_go(open_.back().folder);
    open_.pop_back();
}

bool folder_walk::start(const std::filesystem::path& named) {
    while (!open_.empty()) let_go_of_top();
    files_found_ = 0;
    had_error_ = false;
    not_entered_ = 0;
    held_folder folder = hold_named(named);
    if (!folder.held()) {
        had_error_ = true;
        pending_ = folder_visit{named, {}, current_folder, std::move(folder.listing)};
        return true;
    }
    if (folder.identity && entered_.count(*folder.identity) > 0) {
        let_go(folder);
        return false;
    }
    if (folder.identity) entered_.insert(*folder.identity);
    files_found_ = folder.listing.files.size();
    if (!recursive_) {
        for (const auto& subfolder : folder.listing.subfolders) {
            held_folder below = hold_below(folder, named / subfolder, subfolder);
            if (below.held() && waypoint_files_in_tree(below, named / subfolder, true, 1) > 0) ++not_entered_;
            let_go(below);
        }
    }
    // The frame keeps the subfolders still to enter; the listing goes to the visit.
    std::vector<std::filesystem::path> subfolders =
        recursive_ ? folder.listing.subfolders : std::vector<std::filesystem::path>{};
    pending_ = folder_visit{named, {}, folder.descriptor(), std::move(folder.listing)};
    open_.push_back({named, {}, std::move(folder), std::move(subfolders), 0});
    return true;
}

std::optional<folder_visit> folder_walk::next() {
    if (pending_) {
        std::optional<folder_visit> visit = std::move(pending_);
        pending_.reset();
        return visit;
    }
    while (!open_.empty()) {
        frame& top = open_.back();
        if (top.next == top.subfolders.size()) {
            let_go_of_top();
            continue;
        }
        const std::filesystem::path name = top.subfolders[top.next++];
        std::filesystem::path path = top.path / name;
        std::filesystem::path relative = top.relative / name;
        if (before_entering()) before_entering()(path);
        held_folder folder = hold_below(top.folder, path, name);
        if (folder.reparse_point) continue;
        if (!folder.held()) {
            had_error_ = true;
            return folder_visit{std::move(path), std::move(relative), current_folder, std::move(folder.listing)};
        }
        if (folder.identity && entered_.count(*folder.identity) > 0) {
            let_go(folder);
            continue;
        }
        if (folder.identity && kept_out_.count(*folder.identity) > 0) {
            // Told of once, and only where it holds what a walk would have converted.
            entered_.insert(*folder.identity);
            const std::uint64_t files = waypoint_files_in_tree(folder, path, false, UINT64_MAX);
            let_go(folder);
            if (files == 0) continue;
            return folder_visit{std::move(path), std::move(relative), current_folder, {}, files};
        }
        if (folder.identity) entered_.insert(*folder.identity);
        files_found_ += folder.listing.files.size();
        std::vector<std::filesystem::path> subfolders = folder.listing.subfolders;
        folder_visit visit{path, relative, folder.descriptor(), std::move(folder.listing)};
        open_.push_back({std::move(path), std::move(relative), std::move(folder), std::move(subfolders), 0});
        return visit;
    }
    return std::nullopt;
}

void folder_walk::name_folder(const std::optional<file_identity>& identity) {
    if (identity) named_.push_back(*identity);
}

void folder_walk::keep_out(const file_identity& identity) { kept_out_.insert(identity); }

bool folder_walk::would_enter(const std::filesystem::path& folder) const {
    const auto named = [this](const std::filesystem::path& candidate) {
        const auto identity = identity_of(file_place{candidate}, links::followed);
        return identity && std::find(named_.begin(), named_.end(), *identity) != named_.end();
    };
    if (named(folder.empty() ? "." : folder)) return true;
    if (!recursive_) return false;
    for (std::filesystem::path below = resolved(folder);; below = below.parent_path()) {
        if (below == below.parent_path() || walk_passes_over_folder(below)) return false;
        const auto identity = identity_of(file_place{below}, links::replaced);
        if (identity && kept_out_.count(*identity) > 0) return false;
        if (named(below.parent_path())) return true;
    }
}

}  // namespace tavrik
