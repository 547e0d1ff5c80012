#include "wineprefix.h"

#include "posixio.h"
#include "textutil.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace Platform {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

TWinePrefix::TWinePrefix(std::filesystem::path root)
    : root_(std::move(root))
{
}

TWinePrefix TWinePrefix::FromEnvironment()
{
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
    while (const dirent* entry = handle.Next()) {
        if (EqualsIgnoreAsciiCase(entry->d_name, utf8Name))
            return dir / entry->d_name;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> TWinePrefix::ToHostPath(std::string_view windowsPath) const
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char drive = LowerAscii(windowsPath[0]);
    if (drive < 'a' || drive > 'z')
        return std::nullopt;
    // "C:name", and "C:" alone, are relative to the drive's current directory: they
    // name nothing here.
    if (windowsPath.size() == 2 || !IsSeparator(windowsPath[2]))
        return std::nullopt;

    std::filesystem::path host = root_ / "dosdevices" / std::string { drive, ':' };
    if (!HostFileExists(host, TExistence::EntryItself))
        return std::nullopt;

    std::size_t pos = 2;
    bool resolving = true; // once a component is missing, the rest cannot exist either
    while (pos < windowsPath.size()) {
        while (pos < windowsPath.size() && IsSeparator(windowsPath[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end]))
            ++end;
        if (end == pos)
            break;
        const std::string_view component = windowsPath.substr(pos, end - pos);
        if (component == "." || component == "..")
            return std::nullopt;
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
        pos = end;
    }
    return host;
}

} // namespace Platform
