#include "fs/output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include "fs/descriptors.hpp"
#include "fs/interrupt.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace tavrik {
namespace {

// A name in the output's own folder, so that the final rename stays on one file system.
file_place temporary_place_beside(const file_place& output) {
    static std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32U) | random();
    std::string name(16, '0');
    for (std::size_t digit = 0; digit < name.size(); ++digit) {
        name[digit] = "0123456789abcdef"[(tag >> (4 * digit)) & 0xFU];
    }
    return output.beside(system_path(output.path).parent_path() / ("~tavrik-" + name + ".tmp"));
}

int last_error() { return known_error(errno); }

// What stands at an output's name, looked at once, as the output is about
// to take the name: whether anything does (then it is replaced, after a
// flush), a folder (which no rename replaces), what it is, and the errno
// that forbids writing it (EACCES for a read-only file), 0 when none does.
struct standing_file {
    bool something = false;
    bool folder = false;
    std::optional<file_identity> identity;
    int access = 0;
};

void remove_quietly(const file_place& place) {
#ifdef _WIN32
    std::error_code ignored;
    std::filesystem::remove(place.path, ignored);
#else
    ::unlinkat(place.folder, place.from_folder(), 0);
#endif
}

// The temporary file has no name to watch or remove any more.
void forget_name(pending_output& output) {
    forget_temporary_file();
    output.temporary = {};
}

// Puts a file at a fresh name beside the output with `make`, which answers 0
// or an errno; the name is watched from before the file exists, and another
// is tried while the names taken are another's.
template <class maker>
int claim_fresh_name(pending_output& output, const file_place& output_place, maker make) {
    while (true) {
        output.temporary = temporary_place_beside(output_place);
#ifndef _WIN32
        // On Windows the file deletes itself until it is complete.
        watch_temporary_file(output.temporary);
#endif
        const int error = make(output.temporary);
        if (error == 0) return 0;
        forget_name(output);
        if (error != EEXIST) return error;
    }
}

#ifdef _WIN32
HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

// Whether the file is deleted when its last handle closes.
bool delete_on_close(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Shared for deletion, so that an interrupted run can remove it while it is
// open; and deleted when the process ends, however it ends, until
// finish_output keeps it.
int create_temporary(const file_place& place, std::filesystem::perms /*permissions*/) {
    const HANDLE handle = CreateFileW(place.path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = error_number_of(GetLastError());
        return -1;
    }
    if (!delete_on_close(handle, true)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        DeleteFileW(place.path.c_str());
        errno = error_number_of(error);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (descriptor < 0) CloseHandle(handle);
    return descriptor;
}

int flush_to_disk(int descriptor) { return FlushFileBuffers(handle_of(descriptor)) != 0 ? 0 : EIO; }

// The file is complete: it stays when its handle closes, and from now until
// the rename only the interrupt handler can remove it.
int keep(const pending_output& output) {
    if (!delete_on_close(handle_of(output.descriptor), false)) return error_number_of(GetLastError());
    watch_temporary_file(output.temporary);
    return 0;
}

// What stands at an output's name (standing_file, below): a read-only
// file keeps its attribute, a folder is never one.
standing_file look_at_output(const file_place& output) {
    const DWORD attributes = GetFileAttributesW(system_path(output.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};  // nothing there, or nothing to tell yet
    standing_file standing;
    standing.something = true;
    standing.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    standing.identity = identity_of(output, links::replaced);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !standing.folder) standing.access = EACCES;
    return standing;
}

int create_anonymous(const file_place& /*output*/, std::filesystem::perms /*permissions*/) {
    errno = EOPNOTSUPP;
    return -1;
}

// The file has a name from the start: it takes the output's by a rename.
int link_as_output(const pending_output& /*output*/, const file_place& /*output_place*/) { return EEXIST; }

int rename_over(const file_place& from, const file_place& to) {
    std::error_code renamed;
    std::filesystem::rename(from.path, system_path(to.path), renamed);
    return renamed.value();
}
#else
// Made by this call alone (never through a link), with the permissions given,
// less the umask, from the start.
int create_temporary(const file_place& place, std::filesystem::perms permissions) {
    return ::openat(place.folder, place.from_folder(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(permissions));
}

int flush_to_disk(int descriptor) { return ::fdatasync(descriptor) == 0 ? 0 : last_error(); }

// A file without a name is given one through /proc, which needs no privilege
// (linkat with AT_EMPTY_PATH would).
bool can_name_anonymous_files() {
    static const bool proc_mounted = ::access("/proc/self/fd", X_OK) == 0;
    return proc_mounted;
}

// The tests force the named file, which file systems without O_TMPFILE get.
bool named_file_forced() {
    const char* forced = std::getenv("TAVRIK_TEST_NAMED_TEMPORARY_FILE");
    return forced != nullptr && *forced != '\0';
}

int create_anonymous(const file_place& output, std::filesystem::perms permissions) {
#ifdef O_TMPFILE
    if (can_name_anonymous_files() && !named_file_forced()) {
        const std::filesystem::path folder = output.folder == current_folder ? output.path.parent_path() : ".";
        return ::openat(output.folder, folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
    }
#endif
    static_cast<void>(output);
    static_cast<void>(permissions);
    errno = EOPNOTSUPP;
    return -1;
}

// What a kernel or file system that cannot make a file without a name answers.
bool anonymous_refused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives the anonymous file a fresh name beside the output.
int give_name(pending_output& output, const file_place& output_place) {
    const std::string self = "/proc/self/fd/" + std::to_string(output.descriptor);
    return claim_fresh_name(output, output_place, [&self](const file_place& name) {
        return ::linkat(AT_FDCWD, self.c_str(), name.folder, name.from_folder(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                         : last_error();
    });
}

// Links the anonymous file at the output path itself, which linkat refuses
// with EEXIST where anything stands already: then the output replaces it
// by a rename, as a named file does. 0 when the file is the output now.
int link_as_output(const pending_output& output, const file_place& output_place) {
    const std::string self = "/proc/self/fd/" + std::to_string(output.descriptor);
    return ::linkat(AT_FDCWD, self.c_str(), output_place.folder, output_place.from_folder(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : last_error();
}

int rename_over(const file_place& from, const file_place& to) {
    return ::renameat(from.folder, from.from_folder(), to.folder, to.from_folder()) == 0 ? 0 : last_error();
}

int keep(const pending_output& /*output*/) { return 0; }

// What stands at an output's name (standing_file, below), the entry
// itself: a link there is what the rename replaces. Whether it may be
// written is asked as the kernel decides an open for writing, with the
// effective user's privilege (root may write a file of mode 444).
standing_file look_at_output(const file_place& output) {
    struct stat status {};
    if (::fstatat(output.folder, output.from_folder(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return {.something = true, .folder = false, .identity = std::nullopt, .access = last_error()};
    }
    standing_file standing{
        .something = true,
        .folder = S_ISDIR(status.st_mode),
        .identity = file_identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
        .access = 0};
    if (::faccessat(output.folder, output.from_folder(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        standing.access = last_error();
    return standing;
}
#endif

// Creates a named file beside the output.
int create_named(const file_place& output_place, std::filesystem::perms permissions, pending_output& output) {
    return claim_fresh_name(output, output_place, [&output, permissions](const file_place& name) {
        output.descriptor = create_temporary(name, permissions);
        return output.descriptor >= 0 ? 0 : last_error();
    });
}

// Closes an output that took its name at once. A close that fails may
// have lost data on its way to the disk: the new file goes again, and, as
// nothing stood at its name before, nothing of the run is left.
int close_linked_output(pending_output& output, const file_place& output_place) {
    const int error = close_descriptor(output.descriptor) == 0 ? 0 : last_error();
    output.descriptor = -1;
    if (error != 0) remove_quietly(output_place);
    return error;
}

}  // namespace

int start_output(const file_place& output_place, std::filesystem::perms permissions, pending_output& output) {
    // Whether an earlier output may be replaced is asked once the new one
    // is complete, and only where one stands (finish_output); a refused
    // output leaves nothing behind.
    output.descriptor = create_anonymous(output_place, permissions);
    if (output.descriptor >= 0) return 0;
#ifndef _WIN32
    if (!anonymous_refused(errno)) return last_error();
#endif
    return create_named(output_place, permissions, output);
}

namespace {

// The complete output renamed over the output path; flushed to the disk
// first where it replaces an earlier output, so that a power cut cannot
// leave the rename without the data.
int replace_output(pending_output& output, const file_place& output_place, bool flush) {
    const bool anonymous = output.temporary.path.empty();
    int error = flush ? flush_to_disk(output.descriptor) : 0;
#ifndef _WIN32
    if (error == 0 && anonymous) error = give_name(output, output_place);
#else
    static_cast<void>(anonymous);
#endif
    if (error == 0) error = keep(output);
    // Closed before the rename: Windows refuses to replace a file that is
    // open, and the output path may lead to the input itself.
    if (close_descriptor(output.descriptor) != 0 && error == 0) error = last_error();
    output.descriptor = -1;
    if (error == 0) error = rename_over(output.temporary, output_place);
    if (error != 0 && !output.temporary.path.empty()) remove_quietly(output.temporary);
    forget_name(output);
    return error;
}

}  // namespace

namespace {

// Whether what stands at an output's name forbids the output to take it:
// a file the run's judge refuses (EEXIST), or one the user may not write; 0
// when nothing does.
int refusal_of(const standing_file& standing, const standing_judge& judge, pending_output& output) {
    if (judge && standing.identity) {
        output.refusal = judge(*standing.identity);
        if (output.refusal.refused != output_refusal::none) return EEXIST;
    }
    if (standing.access == EACCES) output.refusal.refused = output_refusal::read_only;
    return standing.access;
}

}  // namespace

int finish_output(pending_output& output, const file_place& output_place, durable_batch* batch,
                  const standing_judge& judge) {
    // A new output that replaces nothing takes its name at once: no
    // temporary name, no rename, and no flush, since no earlier output is at
    // stake.
    const bool anonymous = output.temporary.path.empty();
    if (anonymous) {
        const int linked = link_as_output(output, output_place);
        if (linked == 0) return close_linked_output(output, output_place);
        if (linked != EEXIST) return linked;
    }
    // Every other way to the name (renamed over, batched, the named file,
    // Windows) looks once at what stands there.
    const standing_file standing = look_at_output(output_place);
    if (const int refused = refusal_of(standing, judge, output); refused != 0) return refused;
    output.replaced = standing.identity;
    if (anonymous && standing.something && !standing.folder && batch != nullptr && batch->hold(output, output_place))
        return 0;
    return replace_output(output, output_place, standing.something);
}

// How large a batch grows: at most this many files, and this many bytes
// of data (bench/README.md has the figures that chose them).
constexpr std::size_t batch_files = 512;
constexpr std::uint64_t batch_bytes = std::uint64_t{64} << 20;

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

#ifdef _WIN32
// Windows keeps one flush a file: a volume's flush needs an administrator.
durable_batch::durable_batch() : most_descriptors_{0} {}
durable_batch::~durable_batch() = default;
bool durable_batch::hold(pending_output& /*output*/, const file_place& /*output_place*/) { return false; }
std::vector<durable_batch::failure> durable_batch::settle() { return {}; }
#else
namespace {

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
int flush_file_system(int descriptor) { return ::syncfs(descriptor) == 0 ? 0 : last_error(); }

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

}  // namespace

durable_batch::durable_batch() : most_descriptors_{descriptors_the_limit_allows()} {}

durable_batch::~durable_batch() {
    for (const held_output& output : held_) ::close(output.descriptor);
    for (const held_folder& folder : folders_) ::close(folder.descriptor);
}

// The batch's copy of the folder's descriptor, made for the first output
// held in that folder: the walk closes its own when it goes on. Nothing
// when no copy can be had.
std::optional<std::size_t> durable_batch::folder_of(int descriptor) {
    if (descriptor == current_folder) return in_current_folder;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    const file_identity identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    const auto known = std::find_if(folders_.rbegin(), folders_.rend(),
                                    [&identity](const held_folder& folder) { return folder.identity == identity; });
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
    bytes_ += static_cast<std::uint64_t>(status.st_size);
    return true;
}

std::vector<durable_batch::failure> durable_batch::settle() {
    std::vector<failure> failures;
    // Every flush before any rename: each file system the batch writes to
    // once, its device and the result; or, where one flush cannot speak for
    // many, each file alone.
    const bool alone = held_.size() == 1 || !one_flush_for_many();
    std::vector<std::pair<std::uint64_t, int> > flushed;
    std::vector<int> flush_errors;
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
        const int folder = held.folder == in_current_folder ? current_folder : folders_[held.folder].descriptor;
        // Renamed only once its data is on the disk; otherwise it goes, nameless, and the earlier output stays.
        const int error =
            flush_errors[index] != 0 ? flush_errors[index] : replace_output(output, {held.path, folder}, false);
        if (error != 0) failures.push_back({held.path, error});
    }
    held_.clear();
    for (const held_folder& folder : folders_) ::close(folder.descriptor);
    folders_.clear();
    bytes_ = 0;
    return failures;
}
#endif

bool durable_batch::full(std::size_t walk_depth) const {
    if (held_.empty()) return false;
    return held_.size() >= batch_files || bytes_ >= batch_bytes ||
           held_.size() + folders_.size() + walk_depth >= most_descriptors_;
}

pending_output::~pending_output() {
    if (descriptor >= 0) close_descriptor(descriptor);
    if (!temporary.path.empty()) {
        remove_quietly(temporary);
        forget_temporary_file();
    }
}

}  // namespace tavrik
