/*
 * Walks folder trees depth first, with a stack of open folders in place of recursion. start()
 * opens the folder named and leaves its visit in pending_; next() hands that out first, then takes
 * subfolders from the top frame, pushing a frame for each one entered and popping a frame that has
 * none left. The frames own the descriptors, which the visits only borrow. The identities in
 * entered_ outlast each start(), so that one folder_walk covers a whole run without repeating a
 * folder. would_enter() foretells the walk by climbing from a path towards the folders named.
 */
#include "fs/folders.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "fs/file_identity.hpp"
#include "fs/folders_halves.hpp"

namespace tavrik {
namespace {

// Whether names sorted by comes_before hold one the file system takes for `name`.
bool sorted_names_hold(const std::vector<std::filesystem::path>& names, const std::filesystem::path& name) {
    const auto key = compared_name(name);
    // Finds the first name whose key is not below the wanted one, so a single comparison
    // afterwards settles whether the name is there.
    const auto at = std::lower_bound(
        names.begin(), names.end(), key,
        [](const std::filesystem::path& listed, const auto& wanted) { return compared_name(listed) < wanted; });
    return at != names.end() && compared_name(*at) == key;
}

// Returned by reference, so that set_before_entering can assign to the one hook the walk calls.
std::function<void(const std::filesystem::path&)>& before_entering() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

}  // namespace

void sort_by_name(std::vector<std::filesystem::path>& names) { std::sort(names.begin(), names.end(), comes_before); }

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
    std::filesystem::path result = std::filesystem::weakly_canonical(absolute, error);
    // When the path cannot be resolved, "." and ".." are removed by text alone and links stay as
    // they are.
    return error ? absolute.lexically_normal() : result;
}

void set_before_entering(std::function<void(const std::filesystem::path&)> hook) {
    before_entering() = std::move(hook);
}

bool holds_name(const folder_listing& listing, const std::filesystem::path& name) {
    return sorted_names_hold(listing.files, name) || sorted_names_hold(listing.subfolders, name);
}

namespace {

// The waypoint files in a folder's tree, each subfolder opened from its
// parent as the walk opens it and let go of before the next; without
// `outputs`, those named as outputs left out. Stops once it has counted
// `enough`.
std::uint64_t waypoint_files_in_tree(const held_folder& folder, const std::filesystem::path& path, bool outputs,
                                     std::uint64_t enough) {
    // The folder must be held: value() is taken without a check, so callers ask held() first.
    const auto& files = folder.listing.value().files;
    auto count = static_cast<std::uint64_t>(std::count_if(
        files.begin(), files.end(), [outputs](const auto& name) { return outputs || !is_output_name(name.native()); }));
    for (const auto& name : folder.listing.value().subfolders) {
        // With `enough` 1, one file directly in the folder ends the count before a subfolder is
        // opened. The result can exceed `enough`, as the files of one folder are counted together.
        if (count >= enough) break;
        held_folder below = hold_below(folder, path / name);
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
    // Index in `subfolders` of the one to enter next; equal to its size, the folder is done.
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

// A folder that cannot be opened still returns true: the failure waits in pending_ for next() to
// hand out, and no frame is pushed. Only the counters start afresh; entered_, named_ and kept_out_
// stay.
bool folder_walk::start(const std::filesystem::path& named) {
    while (!open_.empty()) let_go_of_top();
    files_found_ = 0;
    had_error_ = false;
    not_entered_ = 0;
    held_folder folder = hold_named(named);
    if (!folder.held()) {
        had_error_ = true;
        pending_ = folder_visit{named, {}, current_folder, {}, folder.listing.status()};
        return true;
    }
    // A folder without an identity cannot be recognised again, so it is entered unremembered.
    if (folder.identity && entered_.count(*folder.identity) > 0) {
        let_go(folder);
        return false;
    }
    if (folder.identity) entered_.insert(*folder.identity);
    folder_listing& listing = folder.listing.value();
    files_found_ = listing.files.size();
    if (!recursive_) {
        for (const auto& subfolder : listing.subfolders) {
            held_folder below = hold_below(folder, named / subfolder);
            // Counted where -r would convert a file: earlier outputs are not.
            if (below.held() && waypoint_files_in_tree(below, named / subfolder, false, 1) > 0) ++not_entered_;
            let_go(below);
        }
    }
    // The frame keeps the subfolders still to enter; the listing goes to the visit.
    std::vector<std::filesystem::path> subfolders =
        recursive_ ? listing.subfolders : std::vector<std::filesystem::path>{};
    // The listing is moved from here on, so its files were counted and its subfolders copied
    // above. The descriptor is copied before the folder itself moves into the frame.
    pending_ = folder_visit{named, {}, folder.descriptor, std::move(listing)};
    open_.push_back({named, {}, std::move(folder), std::move(subfolders), 0});
    return true;
}

std::optional<folder_visit> folder_walk::next() {
    if (pending_) {
        std::optional<folder_visit> visit = std::move(pending_);
        // A moved-from optional still holds a value; without the reset each call would hand out
        // the same emptied visit.
        pending_.reset();
        return visit;
    }
    while (!open_.empty()) {
        frame& top = open_.back();
        if (top.next == top.subfolders.size()) {
            let_go_of_top();
            continue;
        }
        // The index moves on before the folder is opened, so each `continue` below goes to the
        // next subfolder instead of trying this one forever.
        const std::filesystem::path name = top.subfolders[top.next++];
        std::filesystem::path path = top.path / name;
        std::filesystem::path relative = top.relative / name;
        if (before_entering()) before_entering()(path);
        held_folder folder = hold_below(top.folder, path);
        if (folder.reparse_point) continue;
        if (!folder.held()) {
            had_error_ = true;
            // An unreadable subfolder is reported as a visit of its own with no frame, and the
            // walk goes on with its siblings at the next call.
            return folder_visit{std::move(path), std::move(relative), current_folder, {}, folder.listing.status()};
        }
        if (folder.identity && entered_.count(*folder.identity) > 0) {
            let_go(folder);
            continue;
        }
        if (folder.identity && kept_out_.count(*folder.identity) > 0) {
            // Told of once, and only where it holds what a walk would have converted.
            entered_.insert(*folder.identity);
            // No early stop here, unlike in start(): the visit reports the full number of files.
            const std::uint64_t files = waypoint_files_in_tree(folder, path, false, UINT64_MAX);
            let_go(folder);
            if (files == 0) continue;
            return folder_visit{std::move(path), std::move(relative), current_folder, {}, {}, files};
        }
        if (folder.identity) entered_.insert(*folder.identity);
        folder_listing& listing = folder.listing.value();
        files_found_ += listing.files.size();
        // Copied before the listing moves into the visit. The push_back below may move the stack's
        // storage, so `top` must not be used after it.
        std::vector<std::filesystem::path> subfolders = listing.subfolders;
        folder_visit visit{path, relative, folder.descriptor, std::move(listing)};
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
        // Compared by identity and not by text, so that a folder named through another spelling or
        // a link still matches.
        const auto identity = identity_of(file_place{candidate}, links::followed);
        return identity && std::find(named_.begin(), named_.end(), *identity) != named_.end();
    };
    if (named(folder.empty() ? "." : folder)) return true;
    if (!recursive_) return false;
    // Climbs one folder at a time. With /t named and /t/a/b asked for, b is checked, then a, and
    // then the parent /t is found among those named. A hidden or kept-out folder on the way gives
    // false, while the folder named is not itself checked for either. A folder that does not exist
    // yet has no identity, and the climb goes on from its parent.
    for (std::filesystem::path below = resolved(folder);; below = below.parent_path()) {
        // The root is its own parent; without this test the climb would never end.
        if (below == below.parent_path() || walk_passes_over_folder(below)) return false;
        const auto identity = identity_of(file_place{below}, links::replaced);
        if (identity && kept_out_.count(*identity) > 0) return false;
        if (named(below.parent_path())) return true;
    }
}

}  // namespace tavrik
