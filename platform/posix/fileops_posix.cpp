// SPDX-License-Identifier: MIT
// The Linux side of the file operations: removals and moves relative to open folders
// with the *at() calls, and the atomic save (mkstemp, fsync, rename).
#include "atomicwrite.h"
#include "fileops.h"

#include "fileerror.h"
#include "posixio.h"
#include "textutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace Platform {

namespace {

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// The rule of HostDeleteFile for an entry of an open folder: a directory never goes, a
// read-only file (no write bit for anyone) stays, a link goes itself.
bool Removable(int dirFd, const std::string& name, struct stat& st)
{
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return false;
    return S_ISLNK(st.st_mode) || !IsReadOnlyMode(st.st_mode);
}

// The copy of a move across file systems: same bytes (or link text), mode and times,
// flushed before the original goes.
void CopyEntryTo(
    const TFileRemoval& file, const struct stat& st, int targetDirFd, const std::string& targetName)
{
    const int dirFd = FdOf(file.Folder);
    const std::string shown = DisplayName(file.HostPath, file.DisplayName);
    // The copy takes its name only once it is whole, so a copy cut off never passes for
    // the file.
    const std::string partName = targetName + ".part";
    ::unlinkat(targetDirFd, partName.c_str(), 0);
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlinkat(dirFd, file.EntryName.c_str(), target.data(), target.size());
        if (n < 0)
            throw EFileError(shown, ErrnoText(errno));
        target.resize(static_cast<std::size_t>(n));
        if (::symlinkat(target.c_str(), targetDirFd, partName.c_str()) != 0
            || ::renameat(targetDirFd, partName.c_str(), targetDirFd, targetName.c_str()) != 0)
            throw EFileError(shown, ErrnoText(errno));
        return;
    }
    TUniqueFd in(::openat(dirFd, file.EntryName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened { };
    if (in.Get() < 0 || ::fstat(in.Get(), &opened) != 0)
        throw EFileError(shown, ErrnoText(errno));
    if (!S_ISREG(opened.st_mode))
        throw EFileError(shown, "not a regular file");
    TUniqueFd out(::openat(
        targetDirFd, partName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, opened.st_mode & 07777));
    if (out.Get() < 0)
        throw EFileError(shown, ErrnoText(errno));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ReadUpTo(in.Get(), buffer, sizeof buffer);
        if (n < 0)
            throw EFileError(shown, ErrnoText(errno));
        if (n == 0)
            break;
        if (!WriteAll(out.Get(), std::string_view(buffer, static_cast<std::size_t>(n))))
            throw EFileError(shown, ErrnoText(errno));
        if (static_cast<std::size_t>(n) < sizeof buffer)
            break;
    }
    const struct timespec times[2] = { opened.st_atim, opened.st_mtim };
    if (::fchmod(out.Get(), opened.st_mode & 07777) != 0 || ::futimens(out.Get(), times) != 0
        || ::fsync(out.Get()) != 0 || !out.Close()
        || ::renameat(targetDirFd, partName.c_str(), targetDirFd, targetName.c_str()) != 0)
        throw EFileError(shown, ErrnoText(errno));
}

// Removes the temporary file unless the save went through.
class TTempFileGuard final {
public:
    explicit TTempFileGuard(std::string path)
        : path_(std::move(path))
    {
    }
    ~TTempFileGuard()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// The file a path finally stands for: links followed, so a save replaces the target
// and keeps the link.
std::filesystem::path FinalTarget(const std::filesystem::path& file)
{
    std::filesystem::path current = file;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st { };
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

// When this process started: an interrupted save's temporary file is older, while one of
// a save running now (in this or another Zorvik) is not.
const std::time_t kProcessStart = std::time(nullptr);

bool IsMkstempChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The files a save writes: script files and the hive.
bool IsSavedFileName(std::string_view name, std::string_view targetName)
{
    if (name == targetName || name == "user.reg")
        return true;
    return name.size() > 4 && EqualsIgnoreAsciiCase(name.substr(name.size() - 4), ".uni");
}

// ".<name>.XXXXXX", as AtomicWriteFile names its temporary file, for a file a save writes.
bool IsSaveTempName(std::string_view entry, std::string_view targetName)
{
    constexpr std::size_t kSuffix = 7; // ".XXXXXX"
    if (entry.size() < 2 + kSuffix || entry.front() != '.' || entry[entry.size() - kSuffix] != '.')
        return false;
    for (const char c : entry.substr(entry.size() - kSuffix + 1))
        if (!IsMkstempChar(c))
            return false;
    return IsSavedFileName(entry.substr(1, entry.size() - 1 - kSuffix), targetName);
}

// Removes the temporary files that interrupted saves (a kill, a power cut) left in dir:
// regular files of ours named as AtomicWriteFile names them, last changed before this
// process started. Done once per folder and process: later leftovers can only come from
// saves that ran after we started.
void RemoveStaleSaveTemps(const std::filesystem::path& dir, std::string_view targetName)
{
    static std::mutex mutex;
    // The path as well: a removed folder's inode number may come back for another one.
    static std::set<std::tuple<dev_t, ino_t, std::string>> cleaned;
    TUniqueDir listing(TUniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    struct stat dirStat { };
    if (!listing.IsOpen() || ::fstat(listing.Fd(), &dirStat) != 0)
        return;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert({ dirStat.st_dev, dirStat.st_ino, dir.string() }).second)
            return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = listing.Next()) {
        if (!IsSaveTempName(entry->d_name, targetName))
            continue;
        struct stat st { };
        if (::fstatat(listing.Fd(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid() && st.st_mtime < kProcessStart)
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale)
        ::unlinkat(listing.Fd(), name.c_str(), 0);
}

} // namespace

bool HostDeleteFile(const std::filesystem::path& file)
{
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const TUniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string name = file.filename().string();
    struct stat st { };
    return dirFd.IsOpen() && !name.empty() && Removable(dirFd.Get(), name, st)
        && ::unlinkat(dirFd.Get(), name.c_str(), 0) == 0;
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName)
{
    AtomicWriteFile(file, bytes, displayName, {});
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName,
    const std::function<void()>& beforeReplace)
{
    const std::string shown = DisplayName(file, displayName);
    AtomicWriteFileWith(
        file,
        [&](int fd) {
            if (!WriteAll(fd, bytes))
                throw EFileError(shown, ErrnoText(errno));
        },
        displayName, beforeReplace);
}

void AtomicWriteFileWith(const std::filesystem::path& file, const std::function<void(int fd)>& write,
    std::string_view displayName, const std::function<void()>& beforeReplace)
{
    const std::string shown = DisplayName(file, displayName);
    const std::filesystem::path target = FinalTarget(file);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    RemoveStaleSaveTemps(dir, target.filename().string());

    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old { };
    if (stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            throw EFileError(shown, ErrnoText(EISDIR));
        mode = old.st_mode & 07777;
        keepMode = true;
    }

    std::string tempPath = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    TUniqueFd fd(::mkstemp(tempPath.data()));
    if (fd.Get() < 0)
        throw EFileError(shown, ErrnoText(errno));
    TTempFileGuard guard(tempPath);

    if (!keepMode) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd.Get(), mode) != 0)
        throw EFileError(shown, ErrnoText(errno));

    write(fd.Get());
    if (::fsync(fd.Get()) != 0)
        throw EFileError(shown, ErrnoText(errno));
    if (!fd.Close())
        throw EFileError(shown, ErrnoText(errno));
    if (beforeReplace)
        beforeReplace();
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        throw EFileError(shown, ErrnoText(errno));
    guard.Release();

    // Make the rename itself durable; a failure here leaves a whole file either way.
    TUniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0)
        ::fsync(dirFd.Get());
}

bool TFileSystem::RemoveFile(const TFileRemoval& file) const
{
    const int dirFd = FdOf(file.Folder);
    struct stat st { };
    return Removable(dirFd, file.EntryName, st) && ::unlinkat(dirFd, file.EntryName.c_str(), 0) == 0;
}

bool TFileSystem::MoveFileOut(
    const TFileRemoval& file, const TFolderHandle& target, const std::string& targetName) const
{
    const int dirFd = FdOf(file.Folder);
    const int targetDirFd = FdOf(target);
    struct stat st { };
    if (!Removable(dirFd, file.EntryName, st))
        return false;
    if (::renameat(dirFd, file.EntryName.c_str(), targetDirFd, targetName.c_str()) != 0) {
        if (errno != EXDEV)
            return false;
        CopyEntryTo(file, st, targetDirFd, targetName);
        if (::unlinkat(dirFd, file.EntryName.c_str(), 0) != 0) {
            ::unlinkat(targetDirFd, targetName.c_str(), 0);
            return false;
        }
    }
    return true;
}

} // namespace Platform
