#pragma once

// What a call of the operating system's layer gives: its value, or the
// errno of its failure, the one its message names. Every call of fs/ that
// can fail reports it this one way; a Windows error becomes an errno once,
// where the call fails (error_number_of, descriptors_windows.cpp).
// Each is [[nodiscard]]: a failure dropped on purpose says so where it is
// dropped.

#include <utility>

#include "bits/known_error.hpp"

namespace tavrik {

// A call that gives nothing but whether it failed.
struct [[nodiscard]] fs_status {
    int error = 0;  // the errno of its failure; 0: it did not fail
    bool ok() const { return error == 0; }
    static fs_status failed(int error_number) { return {known_error(error_number)}; }
};

template <class T>
class [[nodiscard]] fs_result {
public:
    // A value is a result: a call returns it as it is.
    // cppcheck-suppress noExplicitConstructor
    fs_result(T value) : value_{std::move(value)} {}  // NOLINT(google-explicit-constructor)
    static fs_result failed(int error_number) {
        fs_result result;
        result.error_ = known_error(error_number);
        return result;
    }

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    fs_status status() const { return {error_}; }
    T& value() { return value_; }
    const T& value() const { return value_; }

private:
    fs_result() = default;
    T value_{};
    int error_ = 0;
};

}  // namespace tavrik
