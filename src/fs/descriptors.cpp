#include "fs/descriptors.hpp"

#include <cerrno>

#include "fs/descriptor_calls.hpp"

namespace tavrik {

bool descriptor_source::changed_since_opened() const {
    if (!regular()) return false;
    return !opened_state_ || state_of(descriptor_) != opened_state_;
}

std::size_t descriptor_source::read(char* data, std::size_t size) {
    while (true) {
        const long long count = read_some(descriptor_, data, size);
        if (count >= 0) return static_cast<std::size_t>(count);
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
