#pragma once

// Where a conversion reads its bytes and where it writes them: a file, a
// standard stream, or memory. Each failure keeps the errno of the call that
// failed, so that the message can say why.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bits/known_error.hpp"

namespace tavrik {

// The first failure of a source or sink, as the errno of the call that failed.
class failure_kept {
public:
    int error() const { return error_; }

protected:
    void fail(int error_number) { error_ = known_error(error_number); }

private:
    int error_ = 0;
};

class byte_source : public failure_kept {
public:
    // Fills at most `size` bytes of `data` and returns how many: 0 only at the
    // end of the input or after a failure, which sets error.
    virtual std::size_t read(char* data, std::size_t size) = 0;
    // The size of the input when it is known without reading it.
    static constexpr std::uint64_t unknown_size = UINT64_MAX;
    virtual std::uint64_t size_hint() const { return unknown_size; }

protected:
    byte_source() = default;
    byte_source(const byte_source&) = default;
    byte_source& operator=(const byte_source&) = default;
    ~byte_source() = default;
};

class byte_sink : public failure_kept {
public:
    // Writes all of `data`, or fails and sets error.
    virtual bool write(std::string_view data) = 0;

protected:
    byte_sink() = default;
    byte_sink(const byte_sink&) = default;
    byte_sink& operator=(const byte_sink&) = default;
    ~byte_sink() = default;
};

// Bytes in memory, given as they are asked for.
class text_source final : public byte_source {
public:
    explicit text_source(std::string_view text) : rest_{text}, size_{text.size()} {}
    std::size_t read(char* data, std::size_t size) override {
        const std::size_t count = std::min(size, rest_.size());
        std::copy_n(rest_.data(), count, data);
        rest_.remove_prefix(count);
        return count;
    }
    std::uint64_t size_hint() const override { return size_; }

private:
    std::string_view rest_;
    std::size_t size_;
};

// Bytes let go: a check reads a file through a conversion and keeps only
// what it counted.
class no_sink final : public byte_sink {
public:
    bool write(std::string_view /*data*/) override { return true; }
};

// Bytes gathered in memory.
class text_sink final : public byte_sink {
public:
    bool write(std::string_view data) override {
        text.append(data);
        return true;
    }
    std::string text;
};

}  // namespace tavrik
