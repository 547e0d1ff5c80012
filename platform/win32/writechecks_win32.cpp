// SPDX-License-Identifier: MIT
// The looks ahead of a change on Windows: the disk's free room for this user, and whether
// the system would let this process delete an entry (read-only attribute, and the DELETE
// right the file's or its folder's access list grants).
#include "writechecks.h"

#include "backend.h"
#include "fileerror.h"
#include "folderhandle.h"
#include "widestring.h"

#include <windows.h>

#include <string>

namespace Platform {

// Windows has no per-process file-size limit: only the disk's room counts.
void CheckRoomToWrite(const std::filesystem::path& folder, std::uint64_t bytes, std::string_view displayName)
{
    ULARGE_INTEGER available {};
    if (GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) && available.QuadPart < bytes)
        throw EFileError(std::string(displayName),
            Win32::ErrorText(ERROR_DISK_FULL) + " (" + std::to_string(bytes) + " bytes needed in "
                + Win32::Utf8FromWide(folder.wstring()) + ")");
}

bool Backend::SystemAllowsRemoval(const TFileRemoval& file)
{
    // Opening the entry itself (a link as the link) for deletion asks the access lists
    // exactly what the deletion will.
    const HANDLE handle
        = CreateFileW(file.HostPath.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

} // namespace Platform
