#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "fs/output_batch.hpp"
#include "fs/output_file_halves.hpp"
#include "fs/posix_halves.hpp"

namespace tavrik {
namespace {

// How large a batch grows: at most this many files, and this many bytes
// of data (bench/README.md has the figures that chose them).
constexpr std::size_t batch_files = 512;
constexpr std::uint64_t batch_bytes = std::uint64_t{64} << 20;

// The descriptors the batch may hold: those the process may open, less
// room for the conversion's own files, the console and the libraries.
std::size_t descriptors_the_limit_allows() {
    constexpr rlim_t kept_for_the_rest = 64;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    if (limit.rlim_cur <= kept_for_the_rest) return 0;
    return static_cast<std::size_t>(limit.rlim_cur - kept_for_the_rest);
}

// One flush of the batch's data on one file system. syncfs(2) writes the
// data and metadata of the whole file system and then flushes the disk's
// cache, files without a name included, at the cost of one flush; the
// batch's fdatasync calls issued from threads cost four times as much
// here, one after the other forty times (bench/README.md). git's
// core.fsyncMethod=batch (git-config(1)) stages writeback with
// sync_file_range and flushes once, but claims that safe only on macOS and
// Windows: on Linux sync_file_range writes no metadata, so the new blocks
// of a file without a name would not be on the disk.
fs_status flush_file_system(int descriptor) { return {::syncfs(descriptor) == 0 ? 0 : known_error(errno)}; }

// Before Linux 5.8 syncfs(2) said nothing of a failed write-back: there, a
// file flushed alone is the only flush whose failure is heard.
bool one_flush_for_many() {
    static const bool reports = [] {
        struct utsname system {};
        return ::uname(&system) == 0 && syncfs_reports_errors(system.release);
    }();
    return reports;
}

constexpr std::size_t in_current_folder = SIZE_MAX;

class durable_batch final : public output_batch {
public:
    durable_batch() : most_descriptors_{descriptors_the_limit_allows()} {}
    durable_batch(const durable_batch&) = delete;
    durable_batch& operator=(const durable_batch&) = delete;
    ~durable_batch() override {
        for (const held_output& output : held_) ::close(output.descriptor);
        for (const batch_folder& folder : folders_) ::close(folder.descriptor);
    }

    bool hold(pending_output& output, const file_place& output_place) override;
    bool full(std::size_t walk_depth) const override;
    std::vector<failure> settle() override;

private:
    struct held_output {
        int descriptor;
        std::filesystem::path path;
        std::size_t folder;    // its folder among folders_; in_current_folder: the current folder
        std::uint64_t device;  // the file system it is on, which settle() flushes
    };
    // The batch's own copy of a folder's descriptor, one for all the outputs held in it.
    struct batch_folder {
        int descriptor;
        file_identity identity;
    };
    std::optional<std::size_t> folder_of(int descriptor);

    std::vector<held_output> held_;
    std::vector<batch_folder> folders_;
    std::uint64_t bytes_ = 0;
    std::size_t most_descriptors_;
};

// The batch's copy of the folder's descriptor, made for the first output
// held in that folder: the walk closes its own when it goes on. Nothing
// when no copy can be had.
std::optional<std::size_t> durable_batch::folder_of(int descriptor) {
    if (descriptor == current_folder) return in_current_folder;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    const file_identity identity = identity_of_status(status);
    const auto known = std::find_if(folders_.rbegin(), folders_.rend(),
                                    [&identity](const batch_folder& folder) { return folder.identity == identity; });
    if (known != folders_.rend()) return static_cast<std::size_t>(folders_.rend() - known) - 1;
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::nullopt;
    folders_.push_back({copy, identity});
    return folders_.size() - 1;
}

bool durable_batch::hold(pending_output& output, const file_place& output_place) {
    // Its own descriptor, and perhaps one of a folder new to the batch.
    if (held_.size() + folders_.size() + 2 > most_descriptors_) return false;
    struct stat status {};
    if (::fstat(output.descriptor, &status) != 0) return false;
    const auto folder = folder_of(output_place.folder);
    if (!folder) return false;
    held_.push_back({output.descriptor, output_place.path, *folder, static_cast<std::uint64_t>(status.st_dev)});
    output.descriptor = -1;
    output.kind = temporary_kind::none;
    bytes_ += static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool durable_batch::full(std::size_t walk_depth) const {
    if (held_.empty()) return false;
    return held_.size() >= batch_files || bytes_ >= batch_bytes ||
           held_.size() + folders_.size() + walk_depth >= most_descriptors_;
}

std::vector<output_batch::failure> durable_batch::settle() {
    if (held_.empty()) return {};
    std::vector<failure> failures;
    // Every flush before any rename: each file system the batch writes to
    // once, its device and the result; or, where one flush cannot speak for
    // many, each file alone.
    const bool alone = held_.size() == 1 || !one_flush_for_many();
    std::vector<std::pair<std::uint64_t, fs_status> > flushed;
    std::vector<fs_status> flush_errors;
    flush_errors.reserve(held_.size());
    for (const held_output& output : held_) {
        if (alone) {
            flush_errors.push_back(flush_to_disk(output.descriptor));
            continue;
        }
        auto device = std::find_if(flushed.begin(), flushed.end(),
                                   [&output](const auto& known) { return known.first == output.device; });
        if (device == flushed.end())
            device = flushed.insert(flushed.end(), {output.device, flush_file_system(output.descriptor)});
        flush_errors.push_back(device->second);
    }
    for (std::size_t index = 0; index < held_.size(); ++index) {
        const held_output& held = held_[index];
        pending_output output;
        output.descriptor = held.descriptor;
        output.kind = temporary_kind::anonymous;
        const int folder = held.folder == in_current_folder ? current_folder : folders_[held.folder].descriptor;
        // Renamed only once its data is on the disk; otherwise it goes, nameless, and the earlier output stays.
        const fs_status done =
            flush_errors[index].ok() ? replace_output(output, {held.path, folder}, false) : flush_errors[index];
        if (!done.ok()) failures.push_back({held.path, done.error});
    }
    held_.clear();
    for (const batch_folder& folder : folders_) ::close(folder.descriptor);
    folders_.clear();
    bytes_ = 0;
    return failures;
}

}  // namespace

bool syncfs_reports_errors(std::string_view release) {
    unsigned major = 0;
    unsigned minor = 0;
    const char* const end = release.data() + release.size();
    const auto [after_major, major_error] = std::from_chars(release.data(), end, major);
    if (major_error != std::errc{} || after_major == end || *after_major != '.') return false;
    const auto [after_minor, minor_error] = std::from_chars(after_major + 1, end, minor);
    if (minor_error != std::errc{}) return false;
    return major > 5 || (major == 5 && minor >= 8);
}

std::unique_ptr<output_batch> batch_for_this_system() { return std::make_unique<durable_batch>(); }

}  // namespace tavrik
