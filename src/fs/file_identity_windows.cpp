/*
 * Builds a file's identity from an open handle, by the 128-bit id where the system gives one and
 * by the older 64-bit index otherwise. regular_file_identity borrows the handle behind a
 * descriptor and leaves it open; look_at opens one of its own and closes it before it returns.
 */
#include <cstring>

#include "fs/file_identity.hpp"
#include "fs/windows_halves.hpp"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace tavrik {

std::optional<file_identity> identity_of_handle(void* handle) {
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        // The 16 bytes of the id are copied as two halves of 8; a different split would not
        // compile.
        static_assert(sizeof id.FileId.Identifier == sizeof low + sizeof high);
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        return file_identity{id.VolumeSerialNumber, low, high};
    }
    // Before Windows 8, and on file systems that give no 128-bit id.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 2
    // give 0x100000002.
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

file_look look_at(const file_place& place, links how) {
    // No access asked for: only the identity is read. BACKUP_SEMANTICS opens folders too.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (how == links::replaced ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Every kind of sharing is granted, so that this short look does not keep others from writing,
    // renaming or deleting the file.
    const HANDLE handle =
        CreateFileW(system_path(place.path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const auto identity = identity_of_handle(handle);
    FILE_BASIC_INFO basic{};
    // Asked while the handle is still open; a failed query counts as not a folder, and the
    // identity is still given.
    const bool folder = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0 &&
                        (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(handle);
    if (!identity) return {};
    return {identity, folder};
}

}  // namespace tavrik
