// SPDX-License-Identifier: MIT
#include "writechecks.h"

#include "folderhandle.h"

namespace Platform {

std::optional<std::uint64_t> HostFileSize(const std::filesystem::path& file)
{
    const TEntryInfo info = PathInfo(file, true);
    if (info.Kind != TEntryKind::File)
        return std::nullopt;
    return info.Size;
}

} // namespace Platform
