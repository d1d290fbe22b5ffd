#include "fs/file_identity.hpp"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tavrik {

#ifdef _WIN32
std::optional<file_identity> identity_of_handle(void* handle) {
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        static_assert(sizeof id.FileId.Identifier == sizeof low + sizeof high);
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        return file_identity{id.VolumeSerialNumber, low, high};
    }
    // Before Windows 8, and on file systems that give no 128-bit id.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
    return file_identity{information.dwVolumeSerialNumber,
                         (std::uint64_t{information.nFileIndexHigh} << 32U) | information.nFileIndexLow};
}

std::optional<file_identity> regular_file_identity(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0 ||
        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return identity_of_handle(handle);
}

namespace {

file_look look(const file_place& place, links how) {
    // No access asked for: only the identity is read. BACKUP_SEMANTICS opens folders too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (how == links::replaced ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        CreateFileW(system_path(place.path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const auto identity = identity_of_handle(handle);
    FILE_BASIC_INFO basic{};
    const bool folder = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0 &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(handle);
    if (!identity) return {};
    return {identity, folder};
}

}  // namespace

#else
std::optional<file_identity> regular_file_identity(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return file_identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

namespace {

file_look look(const file_place& place, links how) {
    struct stat status {};
    if (::fstatat(place.folder, place.from_folder(), &status, how == links::followed ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {file_identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
            S_ISDIR(status.st_mode)};
}

}  // namespace

#endif

std::optional<file_identity> identity_of(const file_place& place, links how) { return look(place, how).identity; }

file_look look_at(const std::filesystem::path& path) { return look(file_place{path}, links::followed); }

}  // namespace tavrik
