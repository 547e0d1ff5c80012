// SPDX-License-Identifier: MIT
#include "writechecks.h"

#include "backend.h"
#include "folderhandle.h"

namespace Platform {

// Answers from entry information and changes nothing: the removal checks go from existence and
// kind through the read-only flag to the system's own verdict.
std::optional<std::uint64_t> HostFileSize(const std::filesystem::path& file)
{
    const TEntryInfo info = PathInfo(file, true);
    if (info.Kind != TEntryKind::File)
        return std::nullopt;
    return info.Size;
}

bool RemovalAllowed(const TFileRemoval& file)
{
    return RemovalAllowed(file, EntryInfo(file.Folder, file.EntryName));
}

bool RemovalAllowed(const TFileRemoval& file, const TEntryInfo& info)
{
    if (!info.Exists() || info.Kind == TEntryKind::Directory)
        return false;
    // A link skips the read-only test and goes on to the system check.
    if (info.Kind != TEntryKind::Link && info.ReadOnly)
        return false;
    return Backend::SystemAllowsRemoval(file);
}

} // namespace Platform
