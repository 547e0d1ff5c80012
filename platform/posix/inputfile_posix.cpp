// SPDX-License-Identifier: MIT
#include "inputfile.h"

#include "backend.h"
#include "posixio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace Platform {

using Backend::FailFile;
using Backend::FailFileErrno;

// Opens and reads input files, and supplies the read and write loops and mode test the other POSIX
// code uses. OpenInputFile checks type and size through the descriptor it has opened, so they
// belong to the very file that ReadInputFileUpTo later reads through ReadUpTo. A TFileHandle takes
// its descriptor over in Adopt, and Close swaps in kClosed first, so closing twice does no harm.
void TFileHandle::Close()
{
    if (const std::intptr_t native = std::exchange(native_, kClosed); native != kClosed)
        ::close(static_cast<int>(native));
}

TFileHandle TFileHandle::Adopt(std::intptr_t native)
{
    TFileHandle file;
    file.native_ = native < 0 ? kClosed : native;
    return file;
}

ssize_t ReadUpTo(int fd, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already read are in data, but their count is lost and the file position has
            // moved on.
            return -1;
        }
        // Only the end of the file gives a count below size, and CopyEntryTo ends its loop on
        // that: a 70000-byte file read in 65536-byte pieces gives 65536, then 4464.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the next round goes on from done. After a
        // failure the part already written stays in the file.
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

bool IsReadOnlyMode(mode_t mode)
{
    // Judges the bits alone, not whether this process may write: 0444 is read-only, 0464 is not.
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool HostFileExists(const std::filesystem::path& path, TExistence kind)
{
    struct stat st { };
    // A dangling link exists for this kind only; the others follow links and miss it.
    if (kind == TExistence::EntryItself)
        return ::lstat(path.c_str(), &st) == 0;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // The remaining kind takes anything but a directory, so a FIFO or device passes.
    return kind == TExistence::Entry || !S_ISDIR(st.st_mode);
}

TInputFile OpenInputFile(
    const TFolderHandle* folder, const std::filesystem::path& name, std::string_view displayName)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    TInputFile file { TFileHandle::Adopt(
        ::openat(FdOf(folder), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) };
    if (!file.File.IsOpen())
        FailFileErrno(name, displayName, errno);
    struct stat st { };
    if (::fstat(FdOf(file), &st) != 0)
        FailFileErrno(name, displayName, errno);
    if (S_ISDIR(st.st_mode))
        FailFileErrno(name, displayName, EISDIR);
    // O_NONBLOCK only lets the open return; a FIFO or device is turned away here, before any read.
    if (!S_ISREG(st.st_mode))
        FailFile(name, displayName, "not a regular file");
    // The sign is tested first, as the cast would turn a negative size into a huge one.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxInputFileSize)
        FailFile(name, displayName, TooLargeReason());
    // The size at opening; the file may still grow or shrink before it is read.
    file.Size = static_cast<std::size_t>(st.st_size);
    return file;
}

std::ptrdiff_t ReadInputFileUpTo(TInputFile& file, char* data, std::size_t size)
{
    return ReadUpTo(FdOf(file), data, size);
}

} // namespace Platform
