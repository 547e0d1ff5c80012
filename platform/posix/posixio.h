// SPDX-License-Identifier: MIT
#pragma once

// The POSIX building blocks the Linux back end shares: the one read loop and the one
// write loop (both retry EINTR and short transfers), the read-only test, and the
// descriptors inside the portable handles. Not for the domain: its headers are
// platform/'s public ones.

#include "folderhandle.h"
#include "inputfile.h"
#include "uniquefd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace Platform {

// Reads from fd until size bytes are in data or the end of the file is reached. Returns
// the count read, or -1 with errno set.
ssize_t ReadUpTo(int fd, char* data, std::size_t size);

// Writes all of bytes to fd. False with errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

// A file with none of the user, group and other write bits: Wine's read-only attribute.
bool IsReadOnlyMode(mode_t mode);

// The descriptor of a folder (AT_FDCWD for none) and of an open file.
inline int FdOf(const TFolderHandle* folder)
{
    return folder ? static_cast<int>(folder->Native()) : AT_FDCWD;
}
inline int FdOf(const TFolderHandle& folder)
{
    return static_cast<int>(folder.Native());
}
inline int FdOf(const TInputFile& file)
{
    return static_cast<int>(file.File.Native());
}

// A folder handle taking a descriptor over.
inline TFolderHandle AdoptFolder(TUniqueFd fd, std::filesystem::path hostPath)
{
    return TFolderHandle::Adopt(fd.Release(), std::move(hostPath));
}

// The folder's directory stream, made on first use; it shares the folder's descriptor
// and is closed with it. Null when the folder is closed or cannot be listed.
DIR* StreamOf(const TFolderHandle& folder);

// The next entry of a stream other than "." and ".."; nullptr at the end (or on a read
// error).
const dirent* NextEntry(DIR* stream);

} // namespace Platform
