// SPDX-License-Identifier: MIT
#include "writechecks.h"

#include "backend.h"
#include "fileerror.h"
#include "folderhandle.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Platform {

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

bool Backend::SystemAllowsRemoval(const TFileRemoval& file)
{
    // The folder the entry is removed from: the open folder, or the host path's parent.
    const bool open = file.Folder && file.Folder->IsOpen();
    const int dirFd = open ? static_cast<int>(file.Folder->Native()) : AT_FDCWD;
    // The parent's path is made only when there is no open folder.
    const std::string parent = open ? std::string() : file.HostPath.parent_path().string();
    struct stat dir { };
    struct stat entry { };
    const bool looked = open ? ::fstat(dirFd, &dir) == 0 : ::stat(parent.c_str(), &dir) == 0;
    if (!looked || ::fstatat(dirFd, file.EntryName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool access = open ? ::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) == 0
                             : ::access(parent.c_str(), W_OK | X_OK) == 0;
    if (!access)
        return false;
    // A sticky folder lets only the file's owner, the folder's owner and root remove it.
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || entry.st_uid == me || dir.st_uid == me;
}

} // namespace Platform
