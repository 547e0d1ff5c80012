// SPDX-License-Identifier: MIT
#include "wineprefix.h"

#include "backend.h"
#include "drivepath.h"
#include "posixio.h"
#include "textutil.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Platform {

namespace {

// Turns Windows-style names into host paths and open folders below a Wine prefix. TWinePrefix
// holds the prefix root, from which drive link paths are built and folders are opened one
// component at a time. Backend::ResolveOnDrive walks a list of CP1252 names down from a host
// folder, matching each against the disk without regard to case. FindEntryIgnoringCase does the
// same match inside a folder that is already open.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

TWinePrefix::TWinePrefix(std::filesystem::path root)
    : root_(std::move(root))
{
}

TWinePrefix TWinePrefix::FromEnvironment()
{
    // An empty WINEPREFIX counts as unset.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return TWinePrefix(prefix);
    return TWinePrefix(HomeFolder() / ".wine");
}

std::optional<std::filesystem::path> ResolveComponentIgnoringCase(
    const std::filesystem::path& dir, const std::string& utf8Name)
{
    // The exact spelling wins over other casings and spares reading the folder; without it, the
    // first match in directory order is taken.
    if (HostFileExists(dir / utf8Name, TExistence::EntryItself))
        return dir / utf8Name;
    TUniqueDir handle(TUniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    while (const dirent* entry = handle.Next()) {
        if (EqualsIgnoreAsciiCase(entry->d_name, utf8Name))
            return dir / entry->d_name;
    }
    return std::nullopt;
}

std::optional<std::string> FindEntryIgnoringCase(const TFolderHandle& folder, const std::string& utf8Name)
{
    struct stat st { };
    if (::fstatat(FdOf(folder), utf8Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return utf8Name;
    // Opening "." gives the listing a read position of its own, which a dup of the folder's
    // descriptor would share.
    TUniqueDir listing(TUniqueFd(::openat(FdOf(folder), ".", kFolderFlags)));
    while (const dirent* entry = listing.Next()) {
        if (EqualsIgnoreAsciiCase(entry->d_name, utf8Name))
            return std::string(entry->d_name);
    }
    return std::nullopt;
}

std::filesystem::path TWinePrefix::DriveFolder(char drive) const
{
    return root_ / "dosdevices" / std::string { drive, ':' };
}

TFolderHandle TWinePrefix::OpenHostFolder(const std::filesystem::path& hostDir) const
{
    // Compares text only, without touching the disk: with root /p, /p/dosdevices/c:/x gives
    // dosdevices/c:/x, while /q gives ../q and is refused.
    const std::filesystem::path relative = hostDir.lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    TFolderHandle current = TFolderHandle::Open(root_);
    const bool throughDrive = *relative.begin() == "dosdevices";
    int index = 0;
    for (const auto& component : relative) {
        if (!current.IsOpen())
            return {};
        // Refuses a ".." further along, as in a/../b, and also the root itself, whose relative
        // path is ".".
        if (component == "." || component == "..")
            return {};
        // dosdevices and the drive's link are the prefix's own: followed.
        if (throughDrive && index < 2)
            current = TFolderHandle::Open(current.HostPath() / component);
        else
            current = current.OpenBelow(component.string());
        ++index;
    }
    return current;
}

// The drive is the dosdevices link: it counts as there even when what it leads to is not.
const TExistence Backend::kDriveExistence = TExistence::EntryItself;

std::optional<std::filesystem::path> Backend::ResolveOnDrive(
    std::filesystem::path host, const std::vector<std::string_view>& names)
{
    // With only "games" on disk, the names Games, Foo, bar give games/Foo/bar: the missing tail
    // keeps the caller's spelling.
    bool resolving = true; // once a component is missing, the rest cannot exist either
    for (const std::string_view component : names) {
        const std::string utf8 = Cp1252ToUtf8(component);
        if (resolving) {
            if (auto found = ResolveComponentIgnoringCase(host, utf8)) {
                host = std::move(*found);
            } else {
                host /= utf8;
                resolving = false;
            }
        } else {
            host /= utf8;
        }
    }
    return host;
}

} // namespace Platform
