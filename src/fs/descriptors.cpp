#include "fs/descriptors.hpp"

#include <cerrno>

#include "fs/descriptors_halves.hpp"

namespace tavrik {

void close_input(int descriptor) { static_cast<void>(close_descriptor(descriptor)); }

bool descriptor_source::changed_since_opened() const {
    if (!regular()) return false;
    if (ended_unchanged_) return false;
    return !opened_state_ || state_of(descriptor_) != opened_state_;
}

std::size_t descriptor_source::read(char* data, std::size_t size) {
    // A regular file read to the size it had when opened ends there if it
    // has not changed since: the look that a finished read makes anyway
    // (changed_since_opened) stands in for the last read, which would find
    // nothing. A file that says it is empty is read to its end all the
    // same, since some (in /proc) hold bytes their size does not count.
    if (ended_unchanged_) return 0;
    if (regular() && size_ > 0 && delivered_ == size_ && opened_state_ && state_of(descriptor_) == opened_state_) {
        ended_unchanged_ = true;
        return 0;
    }
    while (true) {
        const long long count = read_some(descriptor_, data, size);
        if (count >= 0) {
            delivered_ += static_cast<std::uint64_t>(count);
            return static_cast<std::size_t>(count);
        }
        if (errno == EINTR) continue;
        fail(errno);
        return 0;
    }
}

bool descriptor_sink::write(std::string_view data) {
    while (!data.empty()) {
        const long long count = write_some(descriptor_, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            fail(count == 0 ? EIO : errno);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace tavrik
