// SPDX-License-Identifier: MIT
#include "wineserverprobe.h"

#include "fileerror.h"
#include "fileops.h"
#include "textutil.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace Platform {

namespace {

// A live server keeps "socket" in its folder and holds a write lock on byte 0 of "lock".
// F_GETLK only reports locks of other processes, which the server always is.
bool ServerFolderLive(const std::filesystem::path& dir)
{
    struct stat st { };
    if (::lstat((dir / "socket").c_str(), &st) != 0)
        return false;
    TUniqueFd lock(::open((dir / "lock").c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.Get() < 0)
        return false;
    struct flock query { };
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 0;
    query.l_len = 1;
    return ::fcntl(lock.Get(), F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}

// The folder name Debian's Wine keeps in <prefix>/wineserver; only a plain name counts,
// so the file can never point the check somewhere else.
std::optional<std::string> DebianServerFolderName(const TWinePrefix& prefix)
{
    const auto file = prefix.Root() / "wineserver";
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096)
        return std::nullopt;
    std::string name;
    try {
        name = Trim(ReadFileBytes(file));
    } catch (const EFileError&) {
        return std::nullopt;
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    return name;
}

} // namespace

bool WineServerRunning(const TWinePrefix& prefix, const std::filesystem::path& tmpRoot)
{
    struct stat st { };
    if (::stat(prefix.Root().c_str(), &st) != 0)
        return false;
    char folder[64];
    std::snprintf(folder, sizeof folder, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    if (ServerFolderLive(tmpRoot / (".wine-" + std::to_string(::getuid())) / folder))
        return true;
    const auto debianName = DebianServerFolderName(prefix);
    return debianName && ServerFolderLive(tmpRoot / *debianName / folder);
}

} // namespace Platform
