// SPDX-License-Identifier: MIT
#pragma once

// Cheap looks ahead of a change: whether a file of some size can be written now, and
// whether a removal would be refused, so that a deletion can stop before it changes
// anything and a plan can say what stays.

#include "fileops.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform {

// The size of a file (links followed); nothing when it cannot be looked at or is no
// regular file.
std::optional<std::uint64_t> HostFileSize(const std::filesystem::path& file);

// Raises EFileError naming displayName when a file of bytes bytes cannot be written into
// folder now: it is larger than this process may write (its file-size limit), or the disk
// that holds folder has less free room.
void CheckRoomToWrite(const std::filesystem::path& folder, std::uint64_t bytes, std::string_view displayName);

// Whether TFileSystem::RemoveFile would remove the entry now: it exists and is no
// directory, is no read-only file, and its folder lets this process remove entries (write
// and search rights; in a sticky folder, a file of ours or a folder of ours).
bool RemovalAllowed(const TFileRemoval& file);
// The same, the entry's EntryInfo (the entry itself, a link not followed) already at hand.
bool RemovalAllowed(const TFileRemoval& file, const TEntryInfo& entry);

} // namespace Platform
