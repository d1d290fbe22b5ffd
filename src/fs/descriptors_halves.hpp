#pragma once

// The calls of the system that descriptors.cpp makes, one half of them for
// each system (descriptors_posix.cpp, descriptors_windows.cpp).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fs/descriptors.hpp"

namespace tavrik {

// No more than this at a time: a Windows read or write takes an unsigned int.
inline constexpr std::size_t largest_call = std::size_t{1} << 30U;

// What one read(2) or write(2) gives: the bytes it took, or its errno
// (EINTR too, which the caller tries again); count_or_error makes it of
// what the system's call returned.
template <class count>
fs_result<std::size_t> count_or_error(count returned) {
    if (returned < 0) return fs_result<std::size_t>::failed(errno);
    return static_cast<std::size_t>(returned);
}
fs_result<std::size_t> read_some(int descriptor, char* data, std::size_t size);
fs_result<std::size_t> write_some(int descriptor, const char* data, std::size_t size);

// The file's state now; nothing when it cannot be looked at.
std::optional<file_state> state_of(int descriptor);

// The state of what the system says of a file: on POSIX systems its size,
// and its times of last write and change in nanoseconds; on Windows its
// size, last write and creation (a rewrite may keep the size but not the
// time of its last write).
#ifdef _WIN32
file_state state_of_information(std::uint64_t size, std::uint64_t last_write, std::uint64_t creation);
#else
file_state state_of_status(std::uint64_t size, std::int64_t modified_seconds, long modified_nanoseconds,
                           std::int64_t changed_seconds, long changed_nanoseconds);
#endif

}  // namespace tavrik
