// SPDX-License-Identifier: MIT
#include "filelock.h"

#include "folderhandle.h"

#include <cstdio>

namespace Platform {

std::optional<std::string> FolderIdentity(const std::filesystem::path& folder)
{
    if (PathInfo(folder, true).Kind != TEntryKind::Directory)
        return std::nullopt;
    const std::optional<TFileIdentity> identity = IdentityOf(folder);
    if (!identity)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(identity->Volume),
        static_cast<unsigned long long>(identity->Index));
    return std::string(text);
}

} // namespace Platform
