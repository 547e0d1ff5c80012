// SPDX-License-Identifier: MIT
#include "wineserverprobe.h"

#include "backend.h"

#include "fileerror.h"
#include "fileops.h"
#include "textutil.h"
#include "uniquefd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// A live server keeps "socket" in its folder and holds a write lock on byte 0 of "lock".
// F_GETLK only reports locks of other processes, which the server always is.
bool ServerFolderLive(const std::filesystem::path& dir)
{
    struct stat st { };
    if (::lstat((dir / "socket").c_str(), &st) != 0)
        return false;
    // The folder may lie below a /tmp that every user writes to: a FIFO named "lock" would
    // keep a plain open waiting for a writer for ever, so it is opened without waiting and
    // only a regular file is asked for its lock.
    TUniqueFd lock(::open((dir / "lock").c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (lock.Get() < 0 || ::fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode))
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

// A process of the current user whose working directory is the server folder. The link
// reads as the path seen from here, or from the process's own mount namespace when the
// folder is not visible here; the last component is the folder's name either way. Who
// owns the process is asked only of a match: another user's link cannot be read, and for
// root the owner rules the match out afterwards.
std::optional<std::string> ProcessInFolder(const std::filesystem::path& procRoot, const std::string& folder)
{
    TUniqueFd proc(::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.Get() < 0)
        return std::nullopt;
    TUniqueDir list(TUniqueFd(::dup(proc.Get())));
    if (!list.IsOpen())
        return std::nullopt;
    const uid_t uid = ::getuid();
    const std::string deleted = folder + " (deleted)";
    char link[NAME_MAX + sizeof "/cwd"];
    char target[4096];
    while (const dirent* entry = list.Next()) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.size() > NAME_MAX
            || name.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        std::memcpy(link, name.data(), name.size());
        std::memcpy(link + name.size(), "/cwd", sizeof "/cwd");
        const ssize_t n = ::readlinkat(proc.Get(), link, target, sizeof target - 1);
        if (n <= 0)
            continue;
        const std::string_view cwd(target, static_cast<std::size_t>(n));
        const std::size_t slash = cwd.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? cwd : cwd.substr(slash + 1);
        if (last != folder && last != deleted)
            continue;
        struct stat st { };
        if (::fstatat(proc.Get(), entry->d_name, &st, 0) == 0 && st.st_uid == uid)
            return "pid " + std::string(name) + ": " + std::string(cwd);
    }
    return std::nullopt;
}

// The server folders' places, as the sign each stands for, for the prefix.
struct TServerPlace {
    TServerSign Sign;
    std::filesystem::path Parent;
};

std::vector<TServerPlace> ServerPlaces(const TWinePrefix& prefix, const TServerLocations& locations)
{
    const std::string userDir = ".wine-" + std::to_string(::getuid());
    const auto debianName = DebianServerFolderName(prefix);
    std::vector<TServerPlace> places { { TServerSign::UserLock, locations.TmpRoot / userDir } };
    if (debianName)
        places.push_back({ TServerSign::NamedLock, locations.TmpRoot / *debianName });
    if (locations.TmpDir) {
        if (debianName)
            places.push_back({ TServerSign::TmpDirNamedLock, *locations.TmpDir / *debianName });
        places.push_back({ TServerSign::TmpDirUserLock, *locations.TmpDir / userDir });
    }
    return places;
}

// A live lock in one of the places a server of the current user puts its folder.
std::optional<TServerProbe> LockedServerFolder(
    const TWinePrefix& prefix, const TServerLocations& locations, const std::string& folder)
{
    for (const TServerPlace& place : ServerPlaces(prefix, locations)) {
        const auto dir = place.Parent / folder;
        if (ServerFolderLive(dir))
            return TServerProbe { place.Sign, dir.string() };
    }
    return std::nullopt;
}

} // namespace

TServerLocations::TServerLocations(std::filesystem::path tmpRoot)
    : TmpRoot(std::move(tmpRoot))
{
}

TServerLocations TServerLocations::FromEnvironment()
{
    TServerLocations locations;
    if (const char* tmpDir = std::getenv("TMPDIR"); tmpDir && *tmpDir)
        locations.TmpDir = tmpDir;
    return locations;
}

std::optional<std::string> ServerFolderName(const TWinePrefix& prefix)
{
    struct stat st { };
    if (::stat(prefix.Root().c_str(), &st) != 0)
        return std::nullopt;
    char folder[64];
    std::snprintf(folder, sizeof folder, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return std::string(folder);
}

TServerProbe ProbeWineServer(const TWinePrefix& prefix, const TServerLocations& locations)
{
    const auto folder = ServerFolderName(prefix);
    if (!folder)
        return {};
    if (auto where = ProcessInFolder(locations.ProcRoot, *folder))
        return { TServerSign::WorkingDirectory, std::move(*where) };
    if (auto locked = LockedServerFolder(prefix, locations, *folder))
        return std::move(*locked);
    return {};
}

std::string DescribeServerProbe(const TServerProbe& probe)
{
    switch (probe.Sign) {
    case TServerSign::None:
        return "not running";
    case TServerSign::WorkingDirectory:
        return "working directory: " + probe.Where;
    case TServerSign::UserLock:
        return "lock below /tmp/.wine-<uid>: " + probe.Where;
    case TServerSign::NamedLock:
        return "lock below /tmp/<name>: " + probe.Where;
    case TServerSign::TmpDirNamedLock:
        return "lock below $TMPDIR/<name>: " + probe.Where;
    case TServerSign::TmpDirUserLock:
        return "lock below $TMPDIR/.wine-<uid>: " + probe.Where;
    }
    return "unknown";
}

// Wine holds the registry whatever program runs in the prefix: the folder tells nothing.
void SetHostProgramFolder(std::string_view)
{
}

// The signs are about the prefix alone.
bool Backend::ServerLookMayBeMadeAhead()
{
    return true;
}

// The same signs as ProbeWineServer, the few lock files first: a server whose folder we
// see answers without the pass over every process, which only a server we cannot see
// (a private /tmp) needs.
bool Backend::LookForWineServer(const TWinePrefix& prefix, const TServerLocations& locations)
{
    const auto folder = ServerFolderName(prefix);
    return folder
        && (LockedServerFolder(prefix, locations, *folder) || ProcessInFolder(locations.ProcRoot, *folder));
}

} // namespace Platform
