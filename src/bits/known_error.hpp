#pragma once

// The errno every failure is kept as, for the engine's sources and sinks
// and the operating system's layer alike.

#include <cerrno>

namespace tavrik {

// The errno of a failure; a failure that left none still has to say
// something true.
inline int known_error(int error_number) { return error_number != 0 ? error_number : EIO; }

}  // namespace tavrik
