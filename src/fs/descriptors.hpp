#pragma once

// Files and the standard streams as a conversion reads and writes them:
// plain descriptors, read and written in large blocks with no buffer of
// their own, each failure keeping the errno of the call that failed.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/bytes.hpp"
#include "fs/file_identity.hpp"
#include "fs/file_place.hpp"
#include "fs/fs_result.hpp"

namespace tavrik {

// What tells that a regular file changed: its size and the times of its
// last write and, where the system keeps one, of its last change.
struct file_state {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    friend bool operator==(const file_state&, const file_state&) = default;
};

class descriptor_source final : public byte_source {
public:
    // Looks at the file once, for its size, permissions and state.
    explicit descriptor_source(int descriptor);
    std::size_t read(char* data, std::size_t size) override;
    // The size of a regular file; unknown for a pipe or a device.
    std::uint64_t size_hint() const override { return size_; }
    // Its permission bits; unknown when they cannot be had.
    std::filesystem::perms permissions() const { return permissions_; }
    // What the file is: nothing when it cannot be had.
    const std::optional<file_identity>& identity() const { return identity_; }
    // Whether it is a regular file, not a pipe, a terminal or a device.
    bool regular() const { return size_ != unknown_size; }
    // Whether a regular file is no longer what it was when it was opened
    // (or can no longer be looked at): asked after the last read, so that a
    // file written, cut or grown meanwhile is not taken for what was read.
    [[nodiscard]] bool changed_since_opened() const;

private:
    int descriptor_;
    std::optional<file_state> opened_state_;
    std::uint64_t delivered_ = 0;  // the bytes read so far
    // Where the whole file as it was opened has been read and a look then
    // found it unchanged: its end, known without a read that finds nothing,
    // and changed_since_opened's answer until another read.
    bool ended_unchanged_ = false;
    std::uint64_t size_ = unknown_size;
    std::filesystem::perms permissions_ = std::filesystem::perms::unknown;
    std::optional<file_identity> identity_;
};

class descriptor_sink final : public byte_sink {
public:
    explicit descriptor_sink(int descriptor) : descriptor_{descriptor} {}
    bool write(std::string_view data) override;

private:
    int descriptor_;
};

// A descriptor that reads the file. `in_folder`: a file found in a folder,
// which may have been swapped for a FIFO or a device since the listing:
// opened without waiting for a writer (O_NONBLOCK), so that the caller can
// ask whether it is a regular file before it reads.
fs_result<int> open_for_reading(const file_place& file, bool in_folder = false);
fs_status close_descriptor(int descriptor);
// An input's descriptor let go of, read or not: closing a file opened only
// to be read loses nothing that its reads did not already report, so that
// failure is dropped here, the one place it is.
void close_input(int descriptor);

// The standard streams, switched to binary mode on Windows so that the bytes
// of a waypoint file pass as they are.
int standard_input();
int standard_output();
// Standard output's and standard error's descriptors, only to be looked at:
// their mode stays as it is, so that the console's lines keep their line ends.
inline constexpr int standard_output_descriptor = 1;
inline constexpr int standard_error_descriptor = 2;

}  // namespace tavrik
