#pragma once

// POSIX only: what the halves of fs/ for POSIX share.

#include <sys/stat.h>

#include "rules/file_key.hpp"

namespace tavrik {

// The one place a stat becomes a file's identity.
inline file_identity identity_of_status(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace tavrik
