#include "fileops.h"
#include "uniquefd.h"

#include "fileerror.h"
#include "textutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

std::string ErrnoText(int err)
{
    return std::strerror(err);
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

} // namespace

bool HostDeleteFile(const std::filesystem::path& file)
{
    struct stat st { };
    if (lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode))
        return false;
    return ::unlink(file.c_str()) == 0;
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
    const std::filesystem::path target = FinalTarget(file);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";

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

    if (!WriteAll(fd.Get(), bytes))
        throw EFileError(shown, ErrnoText(errno));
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
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    AtomicWriteFile(file, bytes, displayName);
}

TFileSystem::TFileSystem(TWinePrefix prefix)
    : prefix_(std::move(prefix))
{
}

TDirEnumeration TFileSystem::Enumerate(std::string_view windowsDir, std::string_view mask) const
{
    if (auto host = prefix_.ToHostPath(windowsDir))
        return TDirEnumeration(*host, std::string(mask));
    return TDirEnumeration();
}

bool TFileSystem::FileExists(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    return host && HostFileExists(*host);
}

bool TFileSystem::DeleteFile(std::string_view windowsPath) const
{
    const auto host = prefix_.ToHostPath(windowsPath);
    return host && HostDeleteFile(*host);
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
