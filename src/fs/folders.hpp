#pragma once

// The folders of a run: one folder's listing, and the walk of a folder named
// through its subfolders.
//
// A listing holds the waypoint files directly in a folder and the
// subfolders a recursive run enters. A waypoint file is a regular file, or
// a link to one, whose name ends in .wpt in any letter case. Hidden entries
// (a name beginning with '.', and on Windows the hidden or system attribute)
// are passed over, and so are links to folders (Windows junctions and other
// reparse points included), so that no tree can loop. Both lists are in
// name order, byte order on POSIX systems and the file system's
// case-insensitive order on Windows, so that a run says the same things in
// the same order every time.
//
// The walk never leaves the tree of the folder named. On POSIX systems each
// subfolder is opened from its parent's open descriptor with O_NOFOLLOW,
// listed through that same open, and its files are opened from it: a
// subfolder swapped for a link while the run works is not entered. Windows
// has no open relative to a folder's handle: each subfolder is opened
// without following a reparse point, asked whether it is one, and held open
// (so that it cannot be renamed or replaced) while its files are converted.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fs/file_identity.hpp"
#include "fs/file_place.hpp"
#include "fs/fs_result.hpp"
#include "rules/names.hpp"
#include "rules/walk_order.hpp"

namespace tavrik {

struct folder_listing {
    std::vector<std::filesystem::path> files{};       // names of its waypoint files
    std::vector<std::filesystem::path> subfolders{};  // names of the subfolders a recursive run enters
    // Waypoint names that lead to nothing that can be read (a broken link),
    // with the errno of the look: passed over, with a warning.
    std::vector<std::pair<std::filesystem::path, int>> unreadable{};
};

// One listing of the folder, links followed to it, in one pass over its entries.
fs_result<folder_listing> list_folder(const std::filesystem::path& folder);

// Whether the listing holds a waypoint file or subfolder of that name, as
// the file system compares names.
bool holds_name(const folder_listing& listing, const std::filesystem::path& name);

// Whether the path leads to a folder, links followed: a folder named on the
// command line is entered even when it is a link.
bool is_folder(const std::filesystem::path& path);

// A path made absolute and resolved as far as it exists: links, "." and "..".
std::filesystem::path resolved(const std::filesystem::path& path);

// A folder as the walk enters it, open until the walk goes on.
struct folder_visit {
    std::filesystem::path path;       // as messages name it
    std::filesystem::path relative;   // below the folder named ("" for the folder named itself)
    int descriptor = current_folder;  // its files are looked up from it (current_folder on Windows)
    folder_listing listing;           // empty when it could not be opened or read
    fs_status opened{};               // a failure: it could not be opened or read
    // The output folder of -o met inside the tree, which is not entered: the
    // waypoint files at every depth below it that are not named as outputs
    // (is_output_name). A visit only where there are any; its listing is empty.
    std::uint64_t kept_out_files = 0;
};

// The walk of the folders named in a run: each folder named, then, with -r,
// its subfolders at every depth, depth first, each folder's files before
// its subfolders, in name order. A folder entered once is not entered
// again, whether named twice or lying below another folder named.
class folder_walk {
public:
    explicit folder_walk(bool recursive);
    folder_walk(const folder_walk&) = delete;
    folder_walk& operator=(const folder_walk&) = delete;
    ~folder_walk();

    // Remembers a folder named, for would_enter, before any walk begins.
    void name_folder(const std::optional<file_identity>& identity);
    // A folder the walk must not enter: the output folder of -o, once it exists.
    void keep_out(const file_identity& identity);

    // Begins the walk of a folder named. False when it was entered already.
    bool start(const std::filesystem::path& named);
    // The next folder of the walk begun, the one before it let go; nothing
    // at the end of that walk.
    std::optional<folder_visit> next();

    // Of the walk begun last: its waypoint files found, whether a folder of
    // it could not be read, and (without -r) the subfolders of the folder
    // named that hold waypoint files at any depth, to tell the user that -r
    // was meant.
    std::uint64_t files_found() const { return files_found_; }
    bool had_error() const { return had_error_; }
    // The folders the walk holds open now: the one visited and those above it.
    std::size_t depth() const;
    std::uint64_t subfolders_not_entered() const { return not_entered_; }

    // Whether a walk of the folders named comes to this folder: it is one of
    // them, or, with -r, lies below one through folders that are not hidden.
    bool would_enter(const std::filesystem::path& folder) const;

private:
    struct frame;
    void let_go_of_top();

    bool recursive_;
    std::vector<file_identity> named_;
    std::set<file_identity> entered_;
    std::set<file_identity> kept_out_;
    std::vector<frame> open_;              // the folders from the one named down to the one visited
    std::optional<folder_visit> pending_;  // the folder named, or why it could not be entered
    std::uint64_t files_found_ = 0;
    bool had_error_ = false;
    std::uint64_t not_entered_ = 0;
};

// A seam for the tests alone: called with a subfolder's path after its
// parent was listed and before the walk opens it.
void set_before_entering(std::function<void(const std::filesystem::path&)> hook);

}  // namespace tavrik
