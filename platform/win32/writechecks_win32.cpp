// SPDX-License-Identifier: MIT
// Windows: no per-process file-size limit; the free room is the caller's share of the
// volume that holds the folder. A removal is refused for a read-only file (the attribute)
// and for a directory, as DeleteFileW refuses them; folder rights are left to the call.
#include "writechecks.h"

#include "fileerror.h"
#include "folderhandle.h"
#include "widestring.h"

#include <windows.h>

#include <string>

namespace Platform {

void CheckRoomToWrite(const std::filesystem::path& folder, std::uint64_t bytes, std::string_view displayName)
{
    ULARGE_INTEGER available {};
    if (::GetDiskFreeSpaceExW(folder.wstring().c_str(), &available, nullptr, nullptr)
        && available.QuadPart < bytes)
        throw EFileError(std::string(displayName),
            "There is not enough space on the disk (" + std::to_string(bytes) + " bytes needed in "
                + Win32::Utf8FromWide(folder.wstring()) + ")");
}

bool RemovalAllowed(const TFileRemoval& file)
{
    const TEntryInfo info = EntryInfo(file.Folder, file.EntryName);
    if (!info.Exists() || info.Kind == TEntryKind::Directory)
        return false;
    return info.Kind == TEntryKind::Link || !info.ReadOnly;
}

} // namespace Platform
