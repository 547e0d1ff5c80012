// SPDX-License-Identifier: MIT
#include "wineprefix.h"

#include "posixio.h"
#include "textutil.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Platform {

namespace {

// Maps Windows paths such as "C:\dir\file" onto the host folders of a Wine prefix. A path is first
// split into a drive letter and components; the drive then selects an entry under dosdevices, and
// each component is matched against the disk, exact spelling first, then ignoring ASCII case. Two
// routes share that split: OpenFolder descends by descriptor and refuses links below the drive,
// while ToHostPath builds a path and also accepts components that do not exist yet.
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

struct TDrivePath {
    char Drive = 0; // lower case
    // Views into the string given to SplitDrivePath, which must outlive them.
    std::vector<std::string_view> Names; // the components, in CP1252
};

// "X:\a\b" (either separator, runs of them allowed, a trailing one too) split into its
// drive and components. Relative, empty, UNC and drive-less paths, and paths with "." or
// ".." components, name nothing, so nothing resolves against the current directory or
// climbs out of its drive.
std::optional<TDrivePath> SplitDrivePath(std::string_view windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    TDrivePath path;
    path.Drive = LowerAscii(windowsPath[0]);
    if (path.Drive < 'a' || path.Drive > 'z')
        return std::nullopt;
    // "C:name", and "C:" alone, are relative to the drive's current directory: they
    // name nothing here.
    if (windowsPath.size() == 2 || !IsSeparator(windowsPath[2]))
        return std::nullopt;
    // Starts at the separator after the colon: "C:\Foo//bar\" gives drive 'c' with "Foo" and
    // "bar", and "C:\" gives no names, which means the drive's root.
    std::size_t pos = 2;
    while (pos < windowsPath.size()) {
        while (pos < windowsPath.size() && IsSeparator(windowsPath[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end]))
            ++end;
        // Only trailing separators were left, so no empty component is added.
        if (end == pos)
            break;
        const std::string_view component = windowsPath.substr(pos, end - pos);
        if (component == "." || component == "..")
            return std::nullopt;
        path.Names.push_back(component);
        pos = end;
    }
    return path;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

TWinePrefix::TWinePrefix(std::filesystem::path root)
    : root_(std::move(root))
{
}

TWinePrefix TWinePrefix::FromEnvironment()
{
    // A variable that is set but empty counts as unset, here and for HOME; the user database is
    // asked only when HOME gives nothing.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return TWinePrefix(prefix);
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            homeDir = pw->pw_dir;
    }
    return TWinePrefix(std::filesystem::path(homeDir) / ".wine");
}

std::optional<std::filesystem::path> ResolveComponentIgnoringCase(
    const std::filesystem::path& dir, const std::string& utf8Name)
{
    if (HostFileExists(dir / utf8Name, TExistence::EntryItself))
        return dir / utf8Name;
    TUniqueDir handle(TUniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    // When several entries differ only in case, the first in directory order wins. Letters beyond
    // ASCII must match exactly. A folder that cannot be opened yields no entries, hence no match.
    while (const dirent* entry = handle.Next()) {
        if (EqualsIgnoreAsciiCase(entry->d_name, utf8Name))
            return dir / entry->d_name;
    }
    return std::nullopt;
}

std::optional<std::string> FindEntryIgnoringCase(int dirFd, const std::string& utf8Name)
{
    struct stat st { };
    if (::fstatat(dirFd, utf8Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return utf8Name;
    // Opening "." gives the listing a descriptor and read position of its own, so dirFd stays open
    // and unmoved for the caller.
    TUniqueDir listing(TUniqueFd(::openat(dirFd, ".", kFolderFlags)));
    while (const dirent* entry = listing.Next()) {
        if (EqualsIgnoreAsciiCase(entry->d_name, utf8Name))
            return std::string(entry->d_name);
    }
    return std::nullopt;
}

TWinePrefix::TFolder TWinePrefix::OpenFolder(std::string_view windowsDir) const
{
    TFolder folder;
    // Stands for every early return that sets no other error; only a complete descent clears it to
    // 0.
    folder.Error = ENOENT;
    const auto components = SplitDrivePath(windowsDir);
    if (!components)
        return folder;
    folder.HostPath = root_ / "dosdevices" / std::string { components->Drive, ':' };
    // Opened without O_NOFOLLOW because Wine's drive entries are normally symbolic links; the
    // components below get that flag.
    TUniqueFd fd(::open(folder.HostPath.c_str(), kFolderFlags));
    if (!fd.IsOpen()) {
        folder.Error = errno;
        return folder;
    }
    for (const std::string_view component : components->Names) {
        const auto name = FindEntryIgnoringCase(fd.Get(), Cp1252ToUtf8(component));
        if (!name)
            return folder;
        TUniqueFd below(::openat(fd.Get(), name->c_str(), kFolderFlags | O_NOFOLLOW));
        if (!below.IsOpen()) {
            // A link (ELOOP) or a file (ENOTDIR) where a folder should be names nothing.
            folder.Error = errno == ELOOP || errno == ENOTDIR ? ENOENT : errno;
            return folder;
        }
        folder.HostPath /= *name;
        // Closes the parent's descriptor, so a deep path holds no more folders open than a short
        // one.
        fd = std::move(below);
    }
    folder.Fd = std::move(fd);
    folder.Error = 0;
    return folder;
}

std::optional<std::filesystem::path> TWinePrefix::ToHostPath(std::string_view windowsPath) const
{
    const auto components = SplitDrivePath(windowsPath);
    if (!components)
        return std::nullopt;
    std::filesystem::path host = root_ / "dosdevices" / std::string { components->Drive, ':' };
    if (!HostFileExists(host, TExistence::EntryItself))
        return std::nullopt;

    bool resolving = true; // once a component is missing, the rest cannot exist either
    for (const std::string_view component : components->Names) {
        const std::string utf8 = Cp1252ToUtf8(component);
        if (resolving) {
            if (auto found = ResolveComponentIgnoringCase(host, utf8)) {
                host = std::move(*found);
            } else {
                // Kept in the caller's spelling: if only "windows" exists, "C:\Windows\New\a.txt"
                // ends in "c:/windows/New/a.txt".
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
