// SPDX-License-Identifier: MIT
#include "drivepath.h"

#include "textutil.h"

namespace Platform {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

// The names are views into windowsPath, so its characters must outlive the result. "C:\a//b\"
// gives drive 'c' with the names "a" and "b"; "C:\" gives the drive with no names.
std::optional<TDrivePath> SplitDrivePath(std::string_view windowsPath)
{
    // A UNC path fails here too, as its second character is a separator and not a colon.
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
    std::size_t pos = 2;
    while (pos < windowsPath.size()) {
        while (pos < windowsPath.size() && IsSeparator(windowsPath[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end]))
            ++end;
        // Nothing follows the last run of separators, so a trailing one adds no empty name.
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

} // namespace Platform
