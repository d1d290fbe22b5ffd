#pragma once

// Windows only: what the halves of fs/ for Windows share.

#include <optional>

#include "rules/file_key.hpp"

namespace tavrik {

// The errno that tells what a Windows error code tells, for the reasons a
// file or folder cannot be read or made; EIO for the rest. The one place a
// Windows error becomes the errno its message names.
int error_number_of(unsigned long windows_error);

// The identity of an open file or folder: the 128-bit FILE_ID_INFO where the
// file system gives it (ReFS, whose 64-bit index is not unique), else the
// 64-bit file index. The one place a handle becomes a file's identity.
std::optional<file_identity> identity_of_handle(void* handle);

}  // namespace tavrik
