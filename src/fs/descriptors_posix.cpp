/*
 * Makes the POSIX calls behind descriptor_source and descriptor_sink, handing each failure back as
 * its errno. The source's constructor records the file's state from one fstat; later calls of
 * state_of give values to compare with it, which is how a change during reading is noticed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fs/descriptors.hpp"
#include "fs/descriptors_halves.hpp"
#include "fs/posix_halves.hpp"

namespace tavrik {

// Times in nanoseconds, so that a change within the same second is seen.
file_state state_of_status(std::uint64_t size, std::int64_t modified_seconds, long modified_nanoseconds,
                           std::int64_t changed_seconds, long changed_nanoseconds) {
    constexpr std::int64_t nanoseconds = 1'000'000'000;
    // For example, 50 s and 1 ns become 50,000,000,001, which differs from 50 s and 2 ns.
    return {size, modified_seconds * nanoseconds + modified_nanoseconds,
            changed_seconds * nanoseconds + changed_nanoseconds};
}

namespace {

file_state state_of(const struct stat& status) {
    return state_of_status(static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                           status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
}

}  // namespace

fs_result<std::size_t> read_some(int descriptor, char* data, std::size_t size) {
    // May deliver fewer bytes than asked, and EINTR comes back as an error: the loop in
    // descriptor_source::read tries again.
    return count_or_error(::read(descriptor, data, std::min(size, largest_call)));
}

fs_result<std::size_t> write_some(int descriptor, const char* data, std::size_t size) {
    return count_or_error(::write(descriptor, data, std::min(size, largest_call)));
}

std::optional<file_state> state_of(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return state_of(status);
}

descriptor_source::descriptor_source(int descriptor) : descriptor_{descriptor} {
    struct stat status {};
    // The members keep their defaults, so size_ stays unknown_size and regular() answers false.
    if (::fstat(descriptor_, &status) != 0) return;
    if (S_ISREG(status.st_mode)) {
        // Setting size_ is also what makes regular() true, so it happens for regular files only.
        size_ = static_cast<std::uint64_t>(status.st_size);
        opened_state_ = state_of(status);
    }
    // The mask drops the file type and the set-id and sticky bits: octal 100644 becomes 644.
    permissions_ = static_cast<std::filesystem::perms>(status.st_mode) & std::filesystem::perms::all;
    identity_ = identity_of_status(status);
}

fs_result<int> open_for_reading(const file_place& file, bool in_folder) {
    // A regular file's reads never wait, O_NONBLOCK or not: the flag stays.
    const int descriptor =
        ::openat(file.folder, file.from_folder(), O_RDONLY | O_CLOEXEC | (in_folder ? O_NONBLOCK : 0));
    // errno is read at once, before another call can overwrite it.
    if (descriptor < 0) return fs_result<int>::failed(errno);
    return descriptor;
}

fs_status close_descriptor(int descriptor) {
    if (::close(descriptor) != 0) return fs_status::failed(errno);
    return {};
}

int standard_input() { return 0; }

int standard_output() { return 1; }

}  // namespace tavrik
