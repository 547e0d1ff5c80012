// SPDX-License-Identifier: MIT
#include "posixio.h"

#include "fileerror.h"
#include "textutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

// Empty display names are resolved here through DisplayName, so callers pass on whatever they were
// given.
[[noreturn]] void Fail(const std::filesystem::path& file, std::string_view displayName, std::string reason)
{
    throw EFileError(DisplayName(file, displayName), std::move(reason));
}

// Takes the error code as a value, read from errno at the call, because building the name and
// message may change errno.
[[noreturn]] void FailErrno(const std::filesystem::path& file, std::string_view displayName, int err)
{
    Fail(file, displayName, std::strerror(err));
}

} // namespace

std::string TooLargeReason()
{
    return "larger than " + std::to_string(kMaxInputFileSize >> 20) + " MiB";
}

// Loops over short reads, so a count below size means the end of the file; both read loops below
// rely on that. An error gives -1 even when some bytes have already arrived, with errno left for
// the caller.
ssize_t ReadUpTo(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Continues after short writes. On false, a leading part of bytes may already be written, and
// errno holds the cause.
bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// True only when owner, group and others all lack write permission: 0444 passes, 0464 does not.
bool IsReadOnlyMode(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Every stat failure counts as absent, even a parent directory that may not be searched.
// EntryItself does not follow a symbolic link, so a dangling one exists for it but not for the
// other kinds.
bool HostFileExists(const std::filesystem::path& path, TExistence kind)
{
    struct stat st { };
    if (kind == TExistence::EntryItself)
        return ::lstat(path.c_str(), &st) == 0;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return kind == TExistence::Entry || !S_ISDIR(st.st_mode);
}

std::string DisplayName(const std::filesystem::path& file, std::string_view displayName)
{
    return displayName.empty() ? Utf8ToCp1252(file.string()) : std::string(displayName);
}

TInputFile OpenInputFile(int dirFd, const std::filesystem::path& name, std::string_view displayName)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    TInputFile file { TUniqueFd(
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) };
    if (!file.Fd.IsOpen())
        FailErrno(name, displayName, errno);
    // The checks query the open descriptor, not the name, so they hold for the very file that will
    // be read even if the name is replaced meanwhile.
    struct stat st { };
    if (::fstat(file.Fd.Get(), &st) != 0)
        FailErrno(name, displayName, errno);
    // Opening a directory read-only succeeds, so it has to be turned down here.
    if (S_ISDIR(st.st_mode))
        FailErrno(name, displayName, EISDIR);
    if (!S_ISREG(st.st_mode))
        Fail(name, displayName, "not a regular file");
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxInputFileSize)
        Fail(name, displayName, TooLargeReason());
    file.Size = static_cast<std::size_t>(st.st_size);
    return file;
}

std::string ReadInputFile(TInputFile& file, std::string_view displayName)
{
    // One byte more than the size, so reaching the end needs no growth (and no copy) of
    // the buffer; the file may still grow while it is read, up to one byte past the limit.
    std::string bytes;
    // Some files, such as those in /proc, report size 0 yet have content, hence a starting buffer
    // instead of one byte.
    bytes.resize(file.Size > 0 ? file.Size + 1 : 4096);
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ReadUpTo(file.Fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0)
            throw EFileError(std::string(displayName), std::strerror(errno));
        got += static_cast<std::size_t>(n);
        // Spare room proves the end was reached: a 100-byte file gets 101 bytes, fills 100 and
        // leaves in the first round.
        if (got < bytes.size())
            break;
        if (got > kMaxInputFileSize)
            throw EFileError(std::string(displayName), TooLargeReason());
        // At this point the full buffer is no larger than the limit, so capping at limit + 1 still
        // adds at least one byte. Filling that last byte trips the check above, which ends the
        // loop.
        bytes.resize(std::min(bytes.size() * 2, kMaxInputFileSize + 1));
    }
    bytes.resize(got);
    return bytes;
}

// Each view passed to consume points into buffer and is overwritten by the next read. An empty
// file never calls consume, and consume returns false to stop early.
void ReadInputFileInPieces(TInputFile& file, std::string_view displayName, std::string& buffer,
    const std::function<bool(std::string_view)>& consume)
{
    // The pieces start on a cache line: the kernel's copy into a buffer that does not runs
    // at a fraction of the speed on some processors.
    constexpr std::size_t kLine = 64;
    if (buffer.size() < kInputPieceSize + kLine)
        buffer.resize(kInputPieceSize + kLine);
    // With an address 16 past a line the shift is 48; the outer remainder turns 64 into 0 when it
    // is already aligned. The extra kLine bytes cover the largest shift, 63.
    char* const piece
        = buffer.data() + (kLine - reinterpret_cast<std::uintptr_t>(buffer.data()) % kLine) % kLine;
    std::size_t total = 0;
    for (;;) {
        // ReadUpTo stops short of a full piece only at the end of the file.
        const ssize_t n = ReadUpTo(file.Fd.Get(), piece, kInputPieceSize);
        if (n < 0)
            throw EFileError(std::string(displayName), std::strerror(errno));
        if (n == 0)
            return;
        const auto got = static_cast<std::size_t>(n);
        total += got;
        // Tested before the piece is handed over, but earlier pieces have been consumed by then,
        // so a caller must be ready to drop partial results.
        if (total > kMaxInputFileSize)
            throw EFileError(std::string(displayName), TooLargeReason());
        if (!consume(std::string_view(piece, got)) || got < kInputPieceSize)
            return;
    }
}

std::string ReadFileBytes(const std::filesystem::path& file, std::string_view displayName)
{
    return ReadFileBytesAt(AT_FDCWD, file, displayName);
}

std::string ReadFileBytesAt(int dirFd, const std::filesystem::path& name, std::string_view displayName)
{
    TInputFile input = OpenInputFile(dirFd, name, displayName);
    // ReadInputFile uses its name as given, so the fallback to the path is applied here.
    return ReadInputFile(input, DisplayName(name, displayName));
}

void ReadFileBytesInPieces(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume)
{
    TInputFile input = OpenInputFile(AT_FDCWD, file, displayName);
    ReadInputFileInPieces(input, DisplayName(file, displayName), buffer, consume);
}

} // namespace Platform
