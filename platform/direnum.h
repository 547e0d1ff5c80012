// SPDX-License-Identifier: MIT
#pragma once

#include "folderhandle.h"

#include <cerrno>

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// Matches a file name against a FindFirstFile-style mask: '*' any run, '?' one
// character, ASCII case ignored. "*.*" and "*" match every name.
bool MatchesMask(std::string_view name, std::string_view mask);
// Whether mask matches every name ("*", "*.*").
bool MatchesEverything(std::string_view mask);

// One directory entry, as the enumeration reports it.
struct TSearchRec {
    std::string Name; // the name on disk, in CP1252
    std::string DiskName; // the name on disk, as it is there (UTF-8, hostpath.h)
    std::filesystem::path HostPath; // full host path of the entry
    bool Directory = false; // a real directory (never a link to one)
    bool ReadOnly = false; // none of the user, group and other write bits (only
                           // filled when the enumeration reads attributes)
    bool Hidden = false; // name begins with '.', as Wine maps it
    bool Link = false; // a symbolic link; reported as a file, never descended into
    bool NameExact = true; // false when the disk name has characters CP1252 lacks
};

// A directory, or a link to one: Windows' directory search reports a link to a folder as
// a folder, so the script scans skip it like any folder and never read it as a script.
bool IsDirectoryOrLinkToOne(const TSearchRec& rec);

// Enumerates one directory with a mask, in the file system's order, without "." and "..".
// Symbolic links are reported as files with Link set (whatever they point to), so a walk
// built on this never follows a link out of its tree and never loops.
// The directory handle is closed by the destructor on every path.
class TDirEnumeration final {
public:
    TDirEnumeration() = default; // names nothing: IsOpen() is false
    // readAttributes false spares one stat per entry for walks that need only names and
    // kinds (ReadOnly then stays false).
    explicit TDirEnumeration(
        const std::filesystem::path& hostDir, std::string mask = "*.*", bool readAttributes = true);
    // Lists a folder the caller opened; hostDir is its host path.
    TDirEnumeration(TFolderHandle dir, const std::filesystem::path& hostDir, std::string mask = "*.*",
        bool readAttributes = true);
    // Names nothing, for the reason error (an errno value).
    explicit TDirEnumeration(int error)
        : error_(error)
    {
    }
    ~TDirEnumeration() = default;
    TDirEnumeration(TDirEnumeration&& other) noexcept = default;
    TDirEnumeration& operator=(TDirEnumeration&& other) noexcept = default;
    TDirEnumeration(const TDirEnumeration&) = delete;
    TDirEnumeration& operator=(const TDirEnumeration&) = delete;

    // False when the directory does not exist or cannot be listed.
    bool IsOpen() const { return dir_.IsOpen() && dir_.Listing(); }
    // Why the folder could not be opened (an errno value); 0 when it is open.
    int Error() const { return error_; }
    // The listed folder, to open or delete entries relative to it.
    const TFolderHandle& Folder() const { return dir_; }

    // The next entry that matches the mask; false at the end.
    bool Next(TSearchRec& rec);

private:
    int error_ = ENOENT;
    TFolderHandle dir_;
    std::filesystem::path hostDir_;
    std::string mask_;
    bool matchAll_ = true;
    bool readAttributes_ = true;
};

} // namespace Platform
