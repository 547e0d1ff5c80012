// SPDX-License-Identifier: MIT
#pragma once

// A folder held open, and what is done to the entries of one.
//
// TFolderHandle is the base every deletion, move and listing below the planner's roots
// acts from: entries are named relative to a folder that was opened without following a
// link, never through a path looked up again, so a folder swapped for a link after it
// was opened cannot redirect the action. It is move-only and closed by its destructor.
// Each back end keeps its own value in it:
//   - Linux: a directory descriptor (O_DIRECTORY; below the roots O_NOFOLLOW), acted on
//     with the *at() calls; its directory stream, once listed, shares the descriptor.
//   - Windows: a directory handle (FILE_FLAG_BACKUP_SEMANTICS, FILE_FLAG_OPEN_REPARSE_POINT,
//     shared for reading and writing but not for deletion, so neither it nor a folder
//     above it can be renamed or removed while it is held) and the wide path it was
//     opened by, through which its entries are named; a reparse point (symbolic link,
//     junction, mount point) counts as a link. It is listed through the handle itself
//     (FileIdBothDirectoryInfo), which gives each entry's file index: a removal relative
//     to the folder leaves alone a file that is not the one its listing showed.
// A null pointer where a function takes `const TFolderHandle*` means "the name is a
// host path" (what AT_FDCWD was).
//
// Errors are errno values (<cerrno>) on both systems: ENOENT for anything missing, a
// link or a file where a folder should be included.

#include "hostpath.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class TFolderHandle final {
public:
    TFolderHandle() = default; // names nothing: IsOpen() is false
    ~TFolderHandle();
    TFolderHandle(TFolderHandle&& other) noexcept;
    TFolderHandle& operator=(TFolderHandle&& other) noexcept;
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    // Opens a host folder as its path stands, links in the path followed: the roots (a
    // drive's folder, a bundle folder). Closed on failure, with *error set when given.
    static TFolderHandle Open(const std::filesystem::path& hostDir, int* error = nullptr);
    // Opens the subfolder diskName (a name on disk, no separator) without following a
    // link: a link, a reparse point or a file there names nothing (ENOENT).
    TFolderHandle OpenBelow(const std::string& diskName, int* error = nullptr) const;

    bool IsOpen() const { return native_ != kClosed; }
    void Close();

    // The host path the folder was opened by (for messages and records; Windows also
    // names the entries through it).
    const std::filesystem::path& HostPath() const { return path_; }

    // Whether both handles hold the same folder (device and inode, or volume and file
    // index).
    bool SameFolder(const TFolderHandle& other) const;

    // The back end's own value (a descriptor, a HANDLE) and the stream it lists through;
    // for platform/'s back ends only.
    std::intptr_t Native() const { return native_; }
    static TFolderHandle Adopt(std::intptr_t native, std::filesystem::path hostPath);
    void* Listing() const { return listing_; }
    void SetListing(void* listing) const { listing_ = listing; }

    static constexpr std::intptr_t kClosed = -1;

private:
    std::intptr_t native_ = kClosed;
    std::filesystem::path path_;
    mutable void* listing_ = nullptr; // owned; closed with the folder
};

enum class TEntryKind {
    None, // nothing there (or it cannot be looked at)
    File, // a regular file
    Directory, // a real folder
    Link, // a symbolic link (Linux) or reparse point (Windows), not followed
    Other, // a FIFO, device or socket
};

struct TEntryInfo {
    TEntryKind Kind = TEntryKind::None;
    // The read-only rule of the system: no write bit for anyone (Wine's mapping of the
    // attribute) on Linux, FILE_ATTRIBUTE_READONLY on Windows. A file that is read-only
    // is neither deleted nor replaced.
    bool ReadOnly = false;
    std::uint64_t Size = 0;

    bool Exists() const { return Kind != TEntryKind::None; }
};

// Who a file or folder is: device and inode on Linux, volume serial number and file
// index on Windows. Two paths with the same identity lead to one file.
struct TFileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const TFileIdentity& other) const
    {
        return Volume == other.Volume && Index == other.Index;
    }
    bool operator<(const TFileIdentity& other) const
    {
        return Volume != other.Volume ? Volume < other.Volume : Index < other.Index;
    }
};

// The identity of what hostPath leads to (links followed); none when it cannot be
// looked at.
std::optional<TFileIdentity> IdentityOf(const std::filesystem::path& hostPath);

// What the entry diskName of folder (or the host path diskName when folder is null) is.
// followLinks false looks at a link itself; true at what it leads to (a dangling link is
// None).
TEntryInfo EntryInfo(const TFolderHandle* folder, const std::string& diskName, bool followLinks = false);
inline TEntryInfo PathInfo(const std::filesystem::path& hostPath, bool followLinks = false)
{
    return EntryInfo(nullptr, Utf8FromPath(hostPath), followLinks);
}

// The entries of a folder by their names on disk, "." and ".." left out, in the file
// system's order, at most maxEntries of them; none when it cannot be listed. The folder
// stays open and usable for the *At calls.
std::vector<std::string> ListFolder(const TFolderHandle& folder, std::size_t maxEntries = SIZE_MAX);

// Creates the folder path (its parent must exist), private to the user; false with *error
// (an errno value, EEXIST when something is there) when it cannot.
bool CreateFolder(const std::filesystem::path& hostDir, int* error = nullptr);

// Writes bytes as the new file name in folder (never replacing one: EEXIST), private to
// the user, flushed to the disk before it returns. EFileError naming displayName.
void WriteNewFileAt(const TFolderHandle& folder, const std::string& name, std::string_view bytes,
    std::string_view displayName);

// Flushes the folder's own entries (a rename, a new name) to the disk; a failure is
// passed over, the data being whole either way.
void SyncFolder(const TFolderHandle& folder);
void SyncFolder(const std::filesystem::path& hostDir);

// Renames fromName in from to toName in to, never replacing an entry there: 0, or the
// reason as an errno value (EEXIST: the name is taken; EXDEV: another file system).
int MoveEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName);

// The current user's home folder: $HOME when set and not empty, else AccountHomeFolder().
std::filesystem::path HomeFolder();
// The home folder the user database gives the current user (%USERPROFILE% on Windows);
// empty when none is known.
std::filesystem::path AccountHomeFolder();

} // namespace Platform
