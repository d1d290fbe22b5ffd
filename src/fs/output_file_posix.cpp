#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "fs/descriptors.hpp"
#include "fs/output_batch.hpp"
#include "fs/output_file.hpp"
#include "fs/output_file_halves.hpp"
#include "fs/posix_halves.hpp"

namespace tavrik {
namespace {

int last_error() { return known_error(errno); }

// Made by this call alone (never through a link), with the permissions given,
// less the umask, from the start.
int create_temporary(const file_place& place, std::filesystem::perms permissions) {
    return ::openat(place.folder, place.from_folder(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(permissions));
}

// A file without a name is given one through /proc, which needs no privilege
// (linkat with AT_EMPTY_PATH would).
bool can_name_anonymous_files() {
    static const bool proc_mounted = ::access("/proc/self/fd", X_OK) == 0;
    return proc_mounted;
}

// The tests force the named file, which file systems without O_TMPFILE get.
bool named_file_forced() {
    static const bool forced = [] {
        const char* value = std::getenv("TAVRIK_TEST_NAMED_TEMPORARY_FILE");
        return value != nullptr && *value != '\0';
    }();
    return forced;
}

// What a kernel or file system that cannot make a file without a name answers.
bool anonymous_refused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A file without a name in the output's folder; -1 with errno set.
int create_anonymous(const file_place& output, std::filesystem::perms permissions) {
    const std::filesystem::path folder = output.folder == current_folder ? output.path.parent_path() : ".";
    return ::openat(output.folder, folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                    static_cast<mode_t>(permissions));
}

std::string self_link(const pending_output& output) { return "/proc/self/fd/" + std::to_string(output.descriptor); }

// Gives the anonymous file a fresh name beside the output.
fs_status give_name(pending_output& output, const file_place& output_place) {
    const std::string self = self_link(output);
    const fs_status named = claim_fresh_name(output, output_place, true, [&self](const file_place& name) {
        return fs_status{::linkat(AT_FDCWD, self.c_str(), name.folder, name.from_folder(), AT_SYMLINK_FOLLOW) == 0
                             ? 0
                             : last_error()};
    });
    if (named.ok()) output.kind = temporary_kind::named;
    return named;
}

// Links the anonymous file at the output path itself, which linkat refuses
// with EEXIST where anything stands already: then the output replaces it
// by a rename, as a named file does. Ok when the file is the output now.
fs_status link_as_output(const pending_output& output, const file_place& output_place) {
    const std::string self = self_link(output);
    return {::linkat(AT_FDCWD, self.c_str(), output_place.folder, output_place.from_folder(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : last_error()};
}

// Closes an output that took its name at once. A close that fails may
// have lost data on its way to the disk: the new file goes again, and, as
// nothing stood at its name before, nothing of the run is left.
fs_status close_linked_output(pending_output& output, const file_place& output_place) {
    const fs_status closed = close_descriptor(output.descriptor);
    output.descriptor = -1;
    output.kind = temporary_kind::none;
    if (!closed.ok()) remove_quietly(output_place);
    return closed;
}

fs_status create_named(const file_place& output_place, std::filesystem::perms permissions, pending_output& output) {
    output.kind = temporary_kind::named;
    return claim_fresh_name(output, output_place, true, [&output, permissions](const file_place& name) {
        output.descriptor = create_temporary(name, permissions);
        return fs_status{output.descriptor >= 0 ? 0 : last_error()};
    });
}

}  // namespace

void remove_quietly(const file_place& place) { ::unlinkat(place.folder, place.from_folder(), 0); }

fs_status flush_to_disk(int descriptor) { return {::fdatasync(descriptor) == 0 ? 0 : last_error()}; }

// The entry itself: a link there is what the rename replaces. Whether it
// may be written is asked as the kernel decides an open for writing, with
// the effective user's privilege (root may write a file of mode 444).
standing_file look_at_output(const file_place& output) {
    struct stat status {};
    if (::fstatat(output.folder, output.from_folder(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return {.something = true, .folder = false, .identity = std::nullopt, .access = last_error()};
    }
    standing_file standing{
        .something = true, .folder = S_ISDIR(status.st_mode), .identity = identity_of_status(status), .access = 0};
    if (::faccessat(output.folder, output.from_folder(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        standing.access = last_error();
    return standing;
}

// An anonymous temporary (O_TMPFILE) gets its name only now, complete.
fs_status ready_to_rename(pending_output& output, const file_place& output_place) {
    return output.kind == temporary_kind::anonymous ? give_name(output, output_place) : fs_status{};
}

fs_status rename_output(const file_place& from, const file_place& to) {
    return {::renameat(from.folder, from.from_folder(), to.folder, to.from_folder()) == 0 ? 0 : last_error()};
}

fs_status start_output(const file_place& output_place, std::filesystem::perms permissions, pending_output& output) {
    // Whether an earlier output may be replaced is asked once the new one
    // is complete, and only where one stands (finish_output); a refused
    // output leaves nothing behind.
    if (can_name_anonymous_files() && !named_file_forced()) {
        output.descriptor = create_anonymous(output_place, permissions);
        if (output.descriptor >= 0) {
            output.kind = temporary_kind::anonymous;
            return {};
        }
        if (!anonymous_refused(errno)) return fs_status::failed(errno);
    }
    return create_named(output_place, permissions, output);
}

fs_status finish_output(pending_output& output, const file_place& output_place, output_batch* batch,
                        const standing_judge& judge) {
    // A new output that replaces nothing takes its name at once: no
    // temporary name, no rename, and no flush, since no earlier output is at
    // stake.
    const bool anonymous = output.kind == temporary_kind::anonymous;
    if (anonymous) {
        const fs_status linked = link_as_output(output, output_place);
        if (linked.ok()) return close_linked_output(output, output_place);
        if (linked.error != EEXIST) return linked;
    }
    // Every other way to the name (renamed over, batched, the named file)
    // looks once at what stands there.
    const standing_file standing = look_at_output(output_place);
    if (const fs_status refused = refusal_of(standing, judge, output); !refused.ok()) return refused;
    output.replaced = standing.identity;
    if (anonymous && standing.something && !standing.folder && batch != nullptr && batch->hold(output, output_place))
        return {};
    return replace_output(output, output_place, standing.something);
}

}  // namespace tavrik
