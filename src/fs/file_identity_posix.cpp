/*
 * Takes an identity and a file type from one stat call, so that both tell of the same file.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "fs/file_identity.hpp"
#include "fs/posix_halves.hpp"

namespace tavrik {

std::optional<file_identity> regular_file_identity(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return identity_of_status(status);
}

file_look look_at(const file_place& place, links how) {
    struct stat status {};
    // The errno is dropped: an entry that is missing and one that may not be looked at give the
    // same empty look.
    if (::fstatat(place.folder, place.from_folder(), &status, how == links::followed ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {identity_of_status(status), S_ISDIR(status.st_mode)};
}

}  // namespace tavrik
