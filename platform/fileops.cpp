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

std::string Display(const std::filesystem::path& file, std::string_view displayName)
{
    return displayName.empty() ? Utf8ToCp1252(file.string()) : std::string(displayName);
}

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

bool HostFileExists(const std::filesystem::path& file)
{
    struct stat st { };
    return stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostDeleteFile(const std::filesystem::path& file)
{
    struct stat st { };
    if (lstat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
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

std::string ReadFileBytes(const std::filesystem::path& file, std::string_view displayName)
{
    TUniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw EFileError(Display(file, displayName), ErrnoText(errno));
    struct stat st { };
    if (fstat(fd.Get(), &st) != 0)
        throw EFileError(Display(file, displayName), ErrnoText(errno));
    if (S_ISDIR(st.st_mode))
        throw EFileError(Display(file, displayName), ErrnoText(EISDIR));
    // One byte more than the size, so reaching the end needs no growth (and no copy) of
    // the buffer; the file may still grow while it is read.
    std::string bytes;
    bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(Display(file, displayName), ErrnoText(errno));
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

void AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, std::string_view displayName)
{
    const std::string shown = Display(file, displayName);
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

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(shown, ErrnoText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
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
    if (stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
        && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw EFileError(Display(file, displayName), ErrnoText(EACCES));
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
