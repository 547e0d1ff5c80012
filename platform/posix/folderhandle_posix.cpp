// SPDX-License-Identifier: MIT
#include "folderhandle.h"

#include "fileerror.h"
#include "posixio.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

// Builds the portable folder handle on directory descriptors, so entries are reached by *at()
// calls relative to an open folder instead of by a path looked up again. Open and OpenBelow hold a
// new descriptor in a TUniqueFd until AdoptFolder hands it to the handle. StreamOf adds a
// directory stream over that same descriptor on the first listing, and from then on the stream is
// what gets closed. Opening and creating report errno through an optional pointer,
// MoveEntryNoReplace returns it, and WriteNewFileAt throws EFileError.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

void CloseNative(std::intptr_t native, void* listing)
{
    // One or the other, not both: a second close of the same number could hit a descriptor another
    // thread has just been given.
    if (listing)
        ::closedir(static_cast<DIR*>(listing)); // closes the descriptor it shares
    else if (native != TFolderHandle::kClosed)
        ::close(static_cast<int>(native));
}

TEntryKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return TEntryKind::File;
    if (S_ISDIR(mode))
        return TEntryKind::Directory;
    if (S_ISLNK(mode))
        return TEntryKind::Link;
    return TEntryKind::Other;
}

void SetError(int* error, int value)
{
    if (error)
        *error = value;
}

} // namespace

void TFolderHandle::Close()
{
    // Both fields are reset before anything is closed, so a second Close finds nothing to do.
    CloseNative(std::exchange(native_, kClosed), std::exchange(listing_, nullptr));
}

TFolderHandle TFolderHandle::Adopt(std::intptr_t native, std::filesystem::path hostPath)
{
    TFolderHandle folder;
    folder.native_ = native < 0 ? kClosed : native;
    folder.path_ = std::move(hostPath);
    return folder;
}

TFolderHandle TFolderHandle::Open(const std::filesystem::path& hostDir, int* error)
{
    TUniqueFd fd(::open(hostDir.c_str(), kFolderFlags));
    SetError(error, fd.IsOpen() ? 0 : errno);
    return AdoptFolder(std::move(fd), hostDir);
}

TFolderHandle TFolderHandle::OpenBelow(const std::string& diskName, int* error) const
{
    // O_NOFOLLOW refuses a link only as the last component, so diskName has to be a single entry
    // name for the walk to stay below this folder.
    TUniqueFd fd(::openat(FdOf(*this), diskName.c_str(), kFolderFlags | O_NOFOLLOW));
    if (!fd.IsOpen()) {
        // A link (ELOOP) or a file (ENOTDIR) where a folder should be names nothing.
        SetError(error, errno == ELOOP || errno == ENOTDIR ? ENOENT : errno);
        return {};
    }
    SetError(error, 0);
    return AdoptFolder(std::move(fd), path_ / diskName);
}

bool TFolderHandle::SameFolder(const TFolderHandle& other) const
{
    // Device and inode together identify a folder, so handles opened by different paths can match.
    // A closed handle matches nothing, not even itself.
    struct stat a { };
    struct stat b { };
    return IsOpen() && other.IsOpen() && ::fstat(FdOf(*this), &a) == 0 && ::fstat(FdOf(other), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

DIR* StreamOf(const TFolderHandle& folder)
{
    if (!folder.IsOpen())
        return nullptr;
    // Once fdopendir succeeds the stream owns the descriptor. When it fails the listing stays
    // null, and the next call tries again.
    if (!folder.Listing())
        folder.SetListing(::fdopendir(FdOf(folder)));
    return static_cast<DIR*>(folder.Listing());
}

const dirent* NextEntry(DIR* stream)
{
    if (!stream)
        return nullptr;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        // The terminator is tested too, so names such as ".config" or "..a" are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        return entry;
    }
    return nullptr;
}

TEntryInfo EntryInfo(const TFolderHandle* folder, const std::string& diskName, bool followLinks)
{
    struct stat st { };
    // With followLinks a dangling link fails here and gives the default TEntryInfo, the same as a
    // missing entry.
    if (::fstatat(FdOf(folder), diskName.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    TEntryInfo info;
    info.Kind = KindOf(st.st_mode);
    info.ReadOnly = info.Kind != TEntryKind::Link && IsReadOnlyMode(st.st_mode);
    info.Size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return info;
}

std::optional<TFileIdentity> IdentityOf(const std::filesystem::path& hostPath)
{
    struct stat st { };
    if (::stat(hostPath.c_str(), &st) != 0)
        return std::nullopt;
    return TFileIdentity { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
}

std::vector<std::string> ListFolder(const TFolderHandle& folder, std::size_t maxEntries)
{
    std::vector<std::string> names;
    // The stream stays with the folder between calls, so an earlier listing may have left it at
    // its end; it is rewound to list from the first entry again.
    DIR* stream = StreamOf(folder);
    if (!stream)
        return names;
    ::rewinddir(stream);
    while (const dirent* entry = NextEntry(stream)) {
        // Nothing tells the caller of a cut: exactly maxEntries names may be the whole folder or
        // only part of it.
        if (names.size() == maxEntries)
            break;
        names.emplace_back(entry->d_name);
    }
    return names;
}

bool CreateFolder(const std::filesystem::path& hostDir, int* error)
{
    // Makes the last component only: a missing parent fails with ENOENT, and a name already there
    // with EEXIST.
    const bool made = ::mkdir(hostDir.c_str(), 0700) == 0;
    SetError(error, made ? 0 : errno);
    return made;
}

void WriteNewFileAt(const TFolderHandle& folder, const std::string& name, std::string_view bytes,
    std::string_view displayName)
{
    // O_EXCL fails on any existing name, a link included, so nothing is overwritten or written
    // through.
    TUniqueFd fd(::openat(FdOf(folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // The chain ends at the first step that fails, so errno is read right after it. Close is
    // checked as well, since a write error may only show there.
    if (!fd.IsOpen() || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || !fd.Close())
        throw EFileError(std::string(displayName), std::strerror(errno));
    // The file's fsync does not cover its directory entry; this makes the new name last through a
    // power cut.
    SyncFolder(folder);
}

void SyncFolder(const TFolderHandle& folder)
{
    // Best effort: a failed sync is not reported.
    if (folder.IsOpen())
        ::fsync(FdOf(folder));
}

void SyncFolder(const std::filesystem::path& hostDir)
{
    TUniqueFd fd(::open(hostDir.c_str(), kFolderFlags));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

int MoveEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName)
{
    if (::renameat2(FdOf(from), fromName.c_str(), FdOf(to), toName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Other errors go back as they are, EXDEV among them: nothing is copied across file systems
    // here.
    if (errno != EINVAL)
        return errno;
    // A file system without the no-replace rename: looked at just before.
    struct stat st { };
    // Links are not followed, so a dangling link also counts as a name in use.
    if (::fstatat(FdOf(to), toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(FdOf(from), fromName.c_str(), FdOf(to), toName.c_str()) == 0 ? 0 : errno;
}

std::filesystem::path HomeFolder()
{
    // An empty HOME counts as unset.
    if (const char* env = std::getenv("HOME"); env && *env)
        return env;
    return AccountHomeFolder();
}

std::filesystem::path AccountHomeFolder()
{
    // Looks up the real user's account entry and ignores HOME. The returned path copies the text,
    // as getpwuid may reuse its storage on a later call.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

} // namespace Platform
