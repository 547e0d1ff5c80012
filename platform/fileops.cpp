// SPDX-License-Identifier: MIT
#include "fileops.h"
#include "uniquefd.h"

#include "fileerror.h"
#include "registry.h"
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
    const std::string shown = DisplayName(file.HostPath, file.DisplayName);
    // The copy takes its name only once it is whole, so a copy cut off never passes for
    // the file.
    const std::string partName = targetName + ".part";
    ::unlinkat(targetDirFd, partName.c_str(), 0);
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlinkat(file.DirFd, file.EntryName.c_str(), target.data(), target.size());
        if (n < 0)
            throw EFileError(shown, ErrnoText(errno));
        target.resize(static_cast<std::size_t>(n));
        if (::symlinkat(target.c_str(), targetDirFd, partName.c_str()) != 0
            || ::renameat(targetDirFd, partName.c_str(), targetDirFd, targetName.c_str()) != 0)
            throw EFileError(shown, ErrnoText(errno));
        return;
    }
    TUniqueFd in(
        ::openat(file.DirFd, file.EntryName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(text.substr(start));
    return lines;
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName)
{
    const std::string shown = DisplayName(file, displayName);
    AtomicWriteFileWith(
        file,
        [&](int fd) {
            if (!WriteAll(fd, bytes))
                throw EFileError(shown, ErrnoText(errno));
        },
        displayName);
}

void AtomicWriteFileWith(
    const std::filesystem::path& file, const std::function<void(int fd)>& write, std::string_view displayName)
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
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        throw EFileError(shown, ErrnoText(errno));
    guard.Release();

    // Make the rename itself durable; a failure here leaves a whole file either way.
    TUniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0)
        ::fsync(dirFd.Get());
}

std::vector<std::string> LoadLinesFromHost(const std::filesystem::path& file, std::string_view displayName)
{
    return SplitLines(ReadFileBytes(file, displayName));
}

void SaveLinesToHost(
    const std::filesystem::path& file, const std::vector<std::string>& lines, std::string_view displayName)
{
    // Writing a file anew fails on a read-only one, as on Windows and under Wine; the
    // rename of an atomic save would otherwise replace it regardless.
    struct stat st { };
    if (stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && IsReadOnlyMode(st.st_mode))
        throw EFileError(DisplayName(file, displayName), ErrnoText(EACCES));
    AtomicWriteFile(file, JoinLinesCrLf(lines), displayName);
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

TFileSystem::TFileSystem(TWinePrefix prefix)
    : prefix_(std::move(prefix))
{
}

TDirEnumeration TFileSystem::Enumerate(std::string_view windowsDir, std::string_view mask) const
{
    TWinePrefix::TFolder folder = prefix_.OpenFolder(windowsDir);
    if (!folder.Fd.IsOpen())
        return TDirEnumeration(folder.Error);
    return TDirEnumeration(std::move(folder.Fd), folder.HostPath, std::string(mask));
}

bool TFileSystem::FileExists(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    return host && HostFileExists(*host);
}

bool TFileSystem::DeleteFile(std::string_view windowsPath) const
{
    const std::size_t slash = windowsPath.find_last_of("\\/");
    if (slash == std::string_view::npos || slash + 1 == windowsPath.size())
        return false;
    const TWinePrefix::TFolder folder = prefix_.OpenFolder(windowsPath.substr(0, slash + 1));
    if (!folder.Fd.IsOpen())
        return false;
    const auto name = FindEntryIgnoringCase(folder.Fd.Get(), Cp1252ToUtf8(windowsPath.substr(slash + 1)));
    if (!name)
        return false;
    TFileRemoval removal;
    removal.DirFd = folder.Fd.Get();
    removal.EntryName = *name;
    removal.HostPath = folder.HostPath / *name;
    removal.DisplayName = std::string(windowsPath);
    return RemoveFile(removal);
}

std::string TFileSystem::LoadHostBytes(const std::filesystem::path& file, std::string_view displayName) const
{
    return ReadFileBytes(file, displayName);
}

void TFileSystem::ReadHostBytes(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume) const
{
    ReadFileBytesInPieces(file, displayName, buffer, consume);
}

std::vector<std::string> TFileSystem::LoadHostLines(
    const std::filesystem::path& file, std::string_view displayName) const
{
    return LoadLinesFromHost(file, displayName);
}

void TFileSystem::SaveHostLines(const std::filesystem::path& file, std::string_view displayName,
    const std::vector<std::string>& lines) const
{
    SaveLinesToHost(file, lines, displayName);
}

bool TFileSystem::RemoveFile(const TFileRemoval& file) const
{
    struct stat st { };
    return Removable(file.DirFd, file.EntryName, st)
        && ::unlinkat(file.DirFd, file.EntryName.c_str(), 0) == 0;
}

bool TFileSystem::MoveFileOut(const TFileRemoval& file, int targetDirFd, const std::string& targetName) const
{
    struct stat st { };
    if (!Removable(file.DirFd, file.EntryName, st))
        return false;
    if (::renameat(file.DirFd, file.EntryName.c_str(), targetDirFd, targetName.c_str()) != 0) {
        if (errno != EXDEV)
            return false;
        CopyEntryTo(file, st, targetDirFd, targetName);
        if (::unlinkat(file.DirFd, file.EntryName.c_str(), 0) != 0) {
            ::unlinkat(targetDirFd, targetName.c_str(), 0);
            return false;
        }
    }
    ::fsync(targetDirFd);
    return true;
}

TValueRemoval TFileSystem::DeleteRegistryValue(std::string_view key, std::string_view valueName) const
{
    TRegistry registry(prefix_);
    const auto failure = [&registry] {
        return registry.LastFailure() == TRegistryFailure::HostRunning ? TValueRemoval::HostRunning
                                                                       : TValueRemoval::NotThere;
    };
    if (!registry.OpenKey(key))
        return failure();
    if (!registry.ValueExists(valueName))
        return TValueRemoval::NotThere;
    if (registry.DeleteValue(valueName))
        return TValueRemoval::Removed;
    return failure();
}

std::vector<std::string> TFileSystem::LoadLines(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    if (!host)
        throw EFileError(std::string(windowsPath), "the path names no file");
    return LoadLinesFromHost(*host, windowsPath);
}

void TFileSystem::SaveLines(std::string_view windowsPath, const std::vector<std::string>& lines) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    if (!host)
        throw EFileError(std::string(windowsPath), "the path names no file");
    SaveLinesToHost(*host, lines, windowsPath);
}

} // namespace Platform
