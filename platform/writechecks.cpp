// SPDX-License-Identifier: MIT
#include "writechecks.h"

#include "fileerror.h"
#include "posixio.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Platform {

std::optional<std::uint64_t> HostFileSize(const std::filesystem::path& file)
{
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

void CheckRoomToWrite(const std::filesystem::path& folder, std::uint64_t bytes, std::string_view displayName)
{
    struct rlimit limit { };
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && bytes > static_cast<std::uint64_t>(limit.rlim_cur))
        throw EFileError(std::string(displayName),
            std::string(std::strerror(EFBIG)) + " (" + std::to_string(bytes)
                + " bytes; this process may write files of up to " + std::to_string(limit.rlim_cur)
                + " bytes)");
    struct statvfs fs { };
    if (::statvfs(folder.c_str(), &fs) == 0
        && static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize) < bytes)
        throw EFileError(std::string(displayName),
            std::string(std::strerror(ENOSPC)) + " (" + std::to_string(bytes) + " bytes needed in "
                + folder.string() + ")");
}

bool RemovalAllowed(const TFileRemoval& file)
{
    struct stat st { };
    if (::fstatat(file.DirFd, file.EntryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode))
        return false;
    // The folder the entry is removed from: DirFd, or the host path's parent.
    struct stat dir { };
    const bool opened = file.DirFd == AT_FDCWD ? ::stat(file.HostPath.parent_path().c_str(), &dir) == 0
                                               : ::fstat(file.DirFd, &dir) == 0;
    if (!opened)
        return false;
    const bool access = file.DirFd == AT_FDCWD
        ? ::access(file.HostPath.parent_path().c_str(), W_OK | X_OK) == 0
        : ::faccessat(file.DirFd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (!access)
        return false;
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || st.st_uid == me || dir.st_uid == me;
}

} // namespace Platform
