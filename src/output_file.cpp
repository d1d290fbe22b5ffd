#include "output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

#include "descriptors.hpp"
#include "interrupt.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
        watch_temporary_file(output.temporary.path);
#endif
        const int error = make(output.temporary);
        if (error == 0) return 0;
        forget_name(output);
        if (error != EEXIST) return error;
    }
}

// Whether an earlier output, or anything else, stands at the path: a link
// there is replaced too.
bool replaces_something(const file_place& output) {
#ifdef _WIN32
    return GetFileAttributesW(system_path(output.path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status {};
    return ::fstatat(output.folder, output.from_folder(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
#endif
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
    watch_temporary_file(output.temporary.path);
    return 0;
}

int check_replaceable(const file_place& output) {
    const DWORD attributes = GetFileAttributesW(system_path(output.path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // nothing there, or nothing to tell yet
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return read_only ? EACCES : 0;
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

// As the kernel decides an open for writing, with the effective user's
// privilege (root may write a file of mode 444).
int check_replaceable(const file_place& output) {
    if (::faccessat(output.folder, output.from_folder(), W_OK, AT_EACCESS) == 0) return 0;
    const int error = last_error();
    return error == ENOENT ? 0 : error;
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
    // A file without a name leaves nothing behind: whether an earlier output
    // may be replaced is asked once the new one is complete, and only where
    // one stands (finish_output).
    output.descriptor = create_anonymous(output_place, permissions);
    if (output.descriptor >= 0) return 0;
#ifndef _WIN32
    if (!anonymous_refused(errno)) return last_error();
#endif
    if (const int refused = check_replaceable(output_place); refused != 0) {
        output.kept_read_only = refused == EACCES;
        return refused;
    }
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

int finish_output(pending_output& output, const file_place& output_place, durable_batch* batch) {
    // A new output that replaces nothing takes its name at once: no
    // temporary name, no rename, and no flush, since no earlier output is at
    // stake.
    const bool anonymous = output.temporary.path.empty();
    const int linked = anonymous ? link_as_output(output, output_place) : EEXIST;
    if (linked == 0) return close_linked_output(output, output_place);
    if (linked != EEXIST) return linked;
    if (anonymous) {
        if (const int refused = check_replaceable(output_place); refused != 0) {
            output.kept_read_only = refused == EACCES;
            return refused;
        }
    }
    // The link refused by EEXIST has said already that something stands there.
    if (anonymous && batch != nullptr && batch->hold(output, output_place)) return 0;
    return replace_output(output, output_place, anonymous || replaces_something(output_place));
}

// How large a batch grows: at most this many files, and this many bytes
// of data (bench/README.md has the figures that chose them).
constexpr std::size_t batch_files = 512;
constexpr std::uint64_t batch_bytes = std::uint64_t{64} << 20;

#ifdef _WIN32
// Windows keeps one flush a file: a volume's flush needs an administrator.
durable_batch::durable_batch() : most_files_{0} {}
durable_batch::~durable_batch() = default;
bool durable_batch::hold(pending_output& /*output*/, const file_place& /*output_place*/) { return false; }
std::vector<durable_batch::failure> durable_batch::settle() { return {}; }
#else
namespace {

// Each output held keeps its own descriptor and, at most, one of its folder:
// the batch stays well below the process's limit on open descriptors.
std::size_t files_the_limit_allows() {
    constexpr rlim_t kept_for_the_rest = 64;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return batch_files;
    if (limit.rlim_cur <= kept_for_the_rest) return 0;
    return std::min<std::size_t>(batch_files, static_cast<std::size_t>((limit.rlim_cur - kept_for_the_rest) / 2));
}

// One flush of the batch's data on one file system. A batch of one file
// flushes it alone, as every output was flushed before batches. Several:
// syncfs(2) writes the data and metadata of the whole file system and then
// flushes the disk's cache, files without a name included, at the cost of
// one flush; the batch's fdatasync calls issued from threads cost four times
// as much here, one after the other forty times (bench/README.md). git's
// core.fsyncMethod=batch (git-config(1)) stages writeback with
// sync_file_range and flushes once, but claims that safe only on macOS and
// Windows: on Linux sync_file_range writes no metadata, so the new blocks
// of a file without a name would not be on the disk.
int flush_file_system(int descriptor, bool alone) {
    if (alone) return flush_to_disk(descriptor);
    return ::syncfs(descriptor) == 0 ? 0 : last_error();
}

}  // namespace

durable_batch::durable_batch() : most_files_{files_the_limit_allows()} {}

durable_batch::~durable_batch() {
    for (const held_output& output : held_) ::close(output.descriptor);
    for (const int folder : folders_) ::close(folder);
}

bool durable_batch::hold(pending_output& output, const file_place& output_place) {
    if (most_files_ < 2) return false;
    // A folder where the output should be cannot be replaced: said at once, as ever.
    struct stat status {};
    if (::fstatat(output_place.folder, output_place.from_folder(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(status.st_mode))
        return false;
    if (::fstat(output.descriptor, &status) != 0) return false;
    int folder = current_folder;
    if (output_place.folder != current_folder) {
        // The walk closes the folder's descriptor when it goes on; the batch keeps its own.
        folder = ::fcntl(output_place.folder, F_DUPFD_CLOEXEC, 0);
        if (folder < 0) return false;
        folders_.push_back(folder);
    }
    held_.push_back({output.descriptor, output_place.path, folder, static_cast<std::uint64_t>(status.st_dev)});
    output.descriptor = -1;
    bytes_ += static_cast<std::uint64_t>(status.st_size);
    return true;
}

std::vector<durable_batch::failure> durable_batch::settle() {
    std::vector<failure> failures;
    // Each file system the batch writes to, flushed once: its device and the result.
    std::vector<std::pair<std::uint64_t, int> > flushed;
    for (const held_output& output : held_) {
        const bool known = std::any_of(flushed.begin(), flushed.end(),
                                       [&output](const auto& device) { return device.first == output.device; });
        if (!known) flushed.emplace_back(output.device, flush_file_system(output.descriptor, held_.size() == 1));
    }
    for (const held_output& held : held_) {
        const int flush_error = std::find_if(flushed.begin(), flushed.end(), [&held](const auto& device) {
                                    return device.first == held.device;
                                })->second;
        pending_output output;
        output.descriptor = held.descriptor;
        // Renamed only once its data is on the disk; otherwise it goes, nameless, and the earlier output stays.
        const int error = flush_error != 0 ? flush_error : replace_output(output, {held.path, held.folder}, false);
        if (error != 0) failures.push_back({held.path, error});
    }
    held_.clear();
    for (const int folder : folders_) ::close(folder);
    folders_.clear();
    bytes_ = 0;
    return failures;
}
#endif

bool durable_batch::full() const { return held_.size() >= most_files_ || bytes_ >= batch_bytes; }

pending_output::~pending_output() {
    if (descriptor >= 0) close_descriptor(descriptor);
    if (!temporary.path.empty()) {
        remove_quietly(temporary);
        forget_temporary_file();
    }
}

}  // namespace tavrik
