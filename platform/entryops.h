// SPDX-License-Identifier: MIT
#pragma once

// What a restore does to the entries of folders it holds open, beyond moving them: copies
// that never replace, removal of one entry, folders made like their parent, and the
// checks a restore makes before its first change (may a folder be written, how much room
// a disk has, do two folders share a file system). Errors are errno values.

#include "folderhandle.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// Copies the entry fromName of from (a regular file, or a link as a link) to the new name
// toName in to, never replacing an entry there (EEXIST); a file keeps its permission bits
// and modification time and is flushed to the disk before the call returns. 0, or the
// reason; a partial copy is removed again.
int CopyEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName);

// Removes the entry name of folder (a file or a link, never a folder). 0, or the reason.
int RemoveEntry(const TFolderHandle& folder, const std::string& name);

// Makes the subfolder name of parent with the parent's own permission bits; 0, or the
// reason (EEXIST when something is there).
int CreateFolderLikeParent(const TFolderHandle& parent, const std::string& name);

// Removes the subfolder name of parent when it is empty; 0, or the reason.
int RemoveEmptyFolder(const TFolderHandle& parent, const std::string& name);

// Whether the current user may make and remove entries in folder: it may be written and
// its file system is not mounted read-only.
bool FolderWritable(const TFolderHandle& folder);

// The bytes the current user may still write on the file system that holds path (the
// nearest folder of it that exists); nothing when that cannot be told.
std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path);

// Whether a rename between the two folders stays on one file system.
bool SameFileSystem(const TFolderHandle& a, const TFolderHandle& b);
// The same for two host paths (each the nearest folder of it that exists); false when
// either cannot be looked at.
bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b);

// A file's identity with the marks of its last change: two looks at a file that nothing
// changed in between find the same version.
struct TFileVersion {
    TFileIdentity Identity;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0; // the last write
    std::int64_t ChangedNs = 0; // the last change of bytes or attributes (0 where not told)
    std::uint32_t Links = 0; // the names the file has
    bool operator==(const TFileVersion& other) const = default;
};

// The version of the regular file path names, the entry itself: nothing for a link, a
// folder, or what cannot be looked at.
std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& file);

// Gives the regular file path names a second name, name in folder, so that its bytes are
// kept there without being copied; only while the file is still version and has no other
// name, so the second name is the one left once the path is replaced by a rename. False
// when it is not linked: another version, another name, another file system, a file
// system without links; a name made for a file that turned out to be another one is
// removed again.
bool LinkUnchangedFile(const std::filesystem::path& file, const TFileVersion& version,
    const TFolderHandle& folder, const std::string& name);

// A file's modification time and owner.
struct TFileStamp {
    std::int64_t ModifiedNs = 0; // nanoseconds since 1970 (UTC)
    bool HasOwner = false; // a user and group number (not on Windows)
    std::uint32_t OwnerUid = 0;
    std::uint32_t OwnerGid = 0;
};

// The stamp of the file path names, links followed; nothing when it cannot be looked at.
std::optional<TFileStamp> ReadFileStamp(const std::filesystem::path& file);

// Gives the file path names (links followed) the stamp's modification time, and its owner
// where the current user may (a change of owner the system refuses is passed over).
// False when the time could not be set.
bool ApplyFileStamp(const std::filesystem::path& file, const TFileStamp& stamp);

} // namespace Platform
