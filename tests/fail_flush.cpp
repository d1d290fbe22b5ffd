// Loaded with LD_PRELOAD by the end-to-end cases: every flush to the disk
// fails, as it does on a failing disk, so that the run's answer to it shows.

#include <cerrno>

extern "C" int fdatasync(int /*descriptor*/) {
    errno = EIO;
    return -1;
}

extern "C" int fsync(int /*descriptor*/) {
    errno = EIO;
    return -1;
}

extern "C" int syncfs(int /*descriptor*/) {
    errno = EIO;
    return -1;
}
