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
        const fs_result<std::size_t> count = read_some(descriptor_, data, size);
        if (count.ok()) {
            delivered_ += count.value();
            return count.value();
        }
        if (count.error() == EINTR) continue;
        fail(count.error());
        return 0;
    }
}

bool descriptor_sink::write(std::string_view data) {
    while (!data.empty()) {
        const fs_result<std::size_t> count = write_some(descriptor_, data.data(), data.size());
        if (!count.ok() && count.error() == EINTR) continue;
        if (!count.ok() || count.value() == 0) {
            fail(count.ok() ? EIO : count.error());
            return false;
        }
        data.remove_prefix(count.value());
    }
    return true;
}

}  // namespace tavrik
