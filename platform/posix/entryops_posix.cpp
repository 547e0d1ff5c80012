// SPDX-License-Identifier: MIT
#include "entryops.h"

#include "posixio.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Platform {

namespace {

int Fd(const TFolderHandle& folder)
{
    return static_cast<int>(folder.Native());
}

// The nearest folder of path that exists, for the questions asked of a disk.
std::filesystem::path ExistingFolderOf(std::filesystem::path path)
{
    struct stat st { };
    // Climbs one parent at a time: for /a/b/c with only /a present the answer is /a. A relative
    // path with no existing folder in it ends as an empty path, which callers must test for.
    while (!path.empty() && (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        if (!path.has_parent_path() || path.parent_path() == path)
            return {};
        path = path.parent_path();
    }
    return path;
}

int CopyLink(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName, std::size_t size)
{
    // One byte more than the expected length: readlinkat adds no terminator, and a completely
    // filled buffer is the sign that the target grew. With size 5, a length of 5 is accepted and 6
    // is refused.
    std::vector<char> target(size + 1);
    const ssize_t length = ::readlinkat(Fd(from), fromName.c_str(), target.data(), target.size());
    if (length < 0)
        return errno;
    if (static_cast<std::size_t>(length) >= target.size())
        return ENAMETOOLONG; // changed while read
    target[static_cast<std::size_t>(length)] = '\0';
    // symlinkat fails with EEXIST when the name is taken, which keeps the no-replace rule for
    // links.
    if (::symlinkat(target.data(), Fd(to), toName.c_str()) != 0)
        return errno;
    ::fsync(Fd(to));
    return 0;
}

} // namespace

// Returns 0 or an errno value. Links are copied as links, regular files with bytes, permission
// bits and times; the owner is not carried over. After an error past the creation of the target,
// the partial copy is removed.
int CopyEntryNoReplace(const TFolderHandle& from, const std::string& fromName, const TFolderHandle& to,
    const std::string& toName)
{
    struct stat st { };
    if (::fstatat(Fd(from), fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return CopyLink(from, fromName, to, toName, static_cast<std::size_t>(st.st_size));
    // Tested before the open, because opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    // O_NOFOLLOW makes the open fail if the name has become a link since it was looked at.
    TUniqueFd source(::openat(Fd(from), fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.IsOpen())
        return errno;
    // O_EXCL refuses an existing name, so the removal on failure below is reached only after this
    // call made the file. Mode 0600 keeps other users out until the contents are complete.
    TUniqueFd target(
        ::openat(Fd(to), toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.IsOpen())
        return errno;
    int error = 0;
    std::vector<char> buffer(std::size_t { 1 } << 16);
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(target.Get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            error = errno;
            break;
        }
    }
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    // Mode and times follow the last write, since writing would move the modification time again
    // and can clear set-id bits. The sync comes after both so that it covers them. A read-only
    // mode does no harm to the descriptor already open.
    if (error == 0 && ::fchmod(target.Get(), st.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::futimens(target.Get(), times) != 0)
        error = errno;
    if (error == 0 && ::fsync(target.Get()) != 0)
        error = errno;
    // A close can still report a failed write, so its result decides as well.
    if (error == 0 && !target.Close())
        error = errno;
    if (error != 0) {
        // The first error was saved in a local, so closing and unlinking cannot change what is
        // returned.
        target = TUniqueFd();
        ::unlinkat(Fd(to), toName.c_str(), 0);
        return error;
    }
    ::fsync(Fd(to));
    return 0;
}

int RemoveEntry(const TFolderHandle& folder, const std::string& name)
{
    // Without AT_REMOVEDIR this removes files and links, not folders; a link goes, its target
    // stays.
    return ::unlinkat(Fd(folder), name.c_str(), 0) == 0 ? 0 : errno;
}

int CreateFolderLikeParent(const TFolderHandle& parent, const std::string& name)
{
    struct stat st { };
    if (::fstat(Fd(parent), &st) != 0)
        return errno;
    // An existing name fails with EEXIST, so the mode of a folder that was already there is not
    // touched.
    if (::mkdirat(Fd(parent), name.c_str(), st.st_mode & 07777) != 0)
        return errno;
    // The mode asked for passes through the umask: the folder gets its parent's bits.
    TUniqueFd made(::openat(Fd(parent), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // With a parent of 0775 and a umask of 022, mkdirat leaves 0755 and this restores 0775. It is
    // best effort: the folder exists by now, so 0 is returned either way.
    if (made.IsOpen())
        ::fchmod(made.Get(), st.st_mode & 07777);
    ::fsync(Fd(parent));
    return 0;
}

int RemoveEmptyFolder(const TFolderHandle& parent, const std::string& name)
{
    // AT_REMOVEDIR acts as rmdir does: a folder that still has entries is refused and its errno
    // returned.
    return ::unlinkat(Fd(parent), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

bool FolderWritable(const TFolderHandle& folder)
{
    struct statvfs vfs { };
    if (::fstatvfs(Fd(folder), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0)
        return false;
    // Making or removing entries takes both write and search permission. AT_EACCESS asks for the
    // effective ids, the ones later file calls are judged by.
    return ::faccessat(Fd(folder), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& path)
{
    const std::filesystem::path folder = ExistingFolderOf(path);
    struct statvfs vfs { };
    if (folder.empty() || ::statvfs(folder.c_str(), &vfs) != 0)
        return std::nullopt;
    // f_bavail leaves out the blocks reserved for root. It counts units of f_frsize: 1000 units of
    // 4096 give 4096000 bytes. Both are widened before multiplying so the product has 64 bits.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

bool SameFileSystem(const TFolderHandle& a, const TFolderHandle& b)
{
    struct stat left { };
    struct stat right { };
    // A failed query gives false, the same answer as two different file systems.
    return ::fstat(Fd(a), &left) == 0 && ::fstat(Fd(b), &right) == 0 && left.st_dev == right.st_dev;
}

bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Neither path needs to exist yet: each is judged by its nearest existing folder, where it
    // would be created.
    const std::filesystem::path left = ExistingFolderOf(a);
    const std::filesystem::path right = ExistingFolderOf(b);
    struct stat l { };
    struct stat r { };
    return !left.empty() && !right.empty() && ::stat(left.c_str(), &l) == 0 && ::stat(right.c_str(), &r) == 0
        && l.st_dev == r.st_dev;
}

namespace {

std::int64_t Nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

TFileVersion VersionOf(const struct stat& st)
{
    TFileVersion version;
    version.Identity = { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
    version.Size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    version.ModifiedNs = Nanoseconds(st.st_mtim);
    version.ChangedNs = Nanoseconds(st.st_ctim);
    version.Links = static_cast<std::uint32_t>(st.st_nlink);
    return version;
}

} // namespace

std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& file)
{
    struct stat st { };
    // lstat, so a link gives nothing even when it leads to a regular file.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return VersionOf(st);
}

// Checks the version before linking and again on the new name, because the path may come to name
// another file between the two steps. True means the new name stands for the file described by
// version.
bool LinkUnchangedFile(const std::filesystem::path& file, const TFileVersion& version,
    const TFolderHandle& folder, const std::string& name)
{
    const std::optional<TFileVersion> now = FileVersionOf(file);
    // Only a file with a single name qualifies, which is what makes the count of 2 expected below
    // exact.
    if (!now || *now != version || version.Links != 1)
        return false;
    // The path's entry itself is linked, never what a link there leads to.
    if (::linkat(AT_FDCWD, file.c_str(), Fd(folder), name.c_str(), 0) != 0)
        return false;
    // What got the second name is the file looked at: the same file, unchanged, with the
    // two names only (the link itself changes its change time and count).
    struct stat made { };
    TFileVersion expected = version;
    expected.Links = 2;
    bool same = ::fstatat(Fd(folder), name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(made.st_mode);
    if (same) {
        TFileVersion got = VersionOf(made);
        got.ChangedNs = expected.ChangedNs;
        same = got == expected;
    }
    // Takes back only the name just made; the file stays under its first name.
    if (!same)
        ::unlinkat(Fd(folder), name.c_str(), 0);
    return same;
}

std::optional<TFileStamp> ReadFileStamp(const std::filesystem::path& file)
{
    struct stat st { };
    // stat follows links, so the stamp is that of the file a link leads to, as in ApplyFileStamp.
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    TFileStamp stamp;
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.HasOwner = true;
    stamp.OwnerUid = st.st_uid;
    stamp.OwnerGid = st.st_gid;
    return stamp;
}

bool ApplyFileStamp(const std::filesystem::path& file, const TFileStamp& stamp)
{
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // A failed change of owner does not fail the call; the return value tells only whether the
    // time was set.
    if (stamp.HasOwner && (st.st_uid != stamp.OwnerUid || st.st_gid != stamp.OwnerGid)) {
        // Only the owner's own groups, or root, may change it; elsewhere the file stays ours.
        if (::chown(file.c_str(), stamp.OwnerUid, stamp.OwnerGid) != 0)
            (void)::chown(file.c_str(), static_cast<uid_t>(-1), stamp.OwnerGid);
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is, and the seconds beside it are ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(stamp.ModifiedNs / 1000000000);
    times[1].tv_nsec = static_cast<long>(stamp.ModifiedNs % 1000000000);
    // Division rounds towards zero, so times before 1970 can leave a negative remainder, which
    // utimensat refuses. For -1 ns the pair 0 and -1 becomes -1 s and 999999999 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        times[1].tv_sec -= 1;
    }
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

} // namespace Platform
