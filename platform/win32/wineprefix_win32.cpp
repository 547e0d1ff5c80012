// SPDX-License-Identifier: MIT
// The installation host on Windows: the machine itself, drive paths used as they stand
// (or, for a host given a root folder, <root>\drive_<x> for drive X:). NTFS compares
// names ignoring case, so a name is looked up as written; the disk's own spelling is
// taken from the folder's listing.
#include "wineprefix.h"

#include "backend.h"
#include "drivepath.h"
#include "hostpath.h"
#include "inputfile.h"
#include "textutil.h"
#include "win32io.h"

#include <cerrno>

namespace Platform {

using namespace Win32;

namespace {

// The folder drive X: stands for.
std::filesystem::path DriveRoot(const std::filesystem::path& root, char drive)
{
    if (root.empty())
        return std::filesystem::path(std::wstring { static_cast<wchar_t>(drive - 'a' + 'A'), L':', L'\\' });
    return root / (std::string("drive_") + drive);
}

// The entry of a folder (given by its long path) that stands for name, as the disk
// spells it; empty when none.
std::optional<std::wstring> FindEntry(const std::wstring& folderPath, const std::wstring& name)
{
    if (!IsPlainName(name))
        return std::nullopt;
    std::wstring pattern = folderPath;
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += name;
    WIN32_FIND_DATAW found {};
    const HANDLE find
        = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return std::nullopt;
    ::FindClose(find);
    return std::wstring(found.cFileName);
}

} // namespace

TWinePrefix::TWinePrefix(std::filesystem::path root)
    : root_(std::move(root))
{
}

TWinePrefix TWinePrefix::FromEnvironment()
{
    return TWinePrefix(std::filesystem::path());
}

std::optional<std::filesystem::path> ResolveComponentIgnoringCase(
    const std::filesystem::path& dir, const std::string& utf8Name)
{
    const auto found = FindEntry(LongPath(dir), WideFromUtf8(utf8Name));
    if (!found)
        return std::nullopt;
    return dir / *found;
}

std::optional<std::string> FindEntryIgnoringCase(const TFolderHandle& folder, const std::string& utf8Name)
{
    if (!folder.IsOpen())
        return std::nullopt;
    const auto found = FindEntry(LongPath(folder.HostPath()), WideFromUtf8(utf8Name));
    if (!found)
        return std::nullopt;
    return Utf8FromWide(*found);
}

std::filesystem::path TWinePrefix::DriveFolder(char drive) const
{
    return DriveRoot(root_, drive);
}

TFolderHandle TWinePrefix::OpenHostFolder(const std::filesystem::path& hostDir) const
{
    // The drive's folder the path lies below, then every component below it without
    // following a reparse point.
    std::filesystem::path base;
    std::filesystem::path relative;
    if (root_.empty()) {
        if (!hostDir.has_root_name() || !hostDir.has_root_directory())
            return {};
        base = hostDir.root_path();
        relative = hostDir.relative_path();
    } else {
        const std::filesystem::path below = hostDir.lexically_relative(root_);
        if (below.empty() || *below.begin() == "..")
            return {};
        const std::wstring drive = below.begin()->native();
        if (drive.size() != 7 || drive.rfind(L"drive_", 0) != 0)
            return {};
        base = root_ / *below.begin();
        relative = below.lexically_relative(*below.begin());
    }
    TFolderHandle current = TFolderHandle::Open(base);
    for (const auto& component : relative) {
        if (!current.IsOpen())
            return {};
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return {};
        current = current.OpenBelow(Utf8FromPath(component));
    }
    return current;
}

const TExistence Backend::kDriveExistence = TExistence::Entry;

std::optional<std::filesystem::path> Backend::ResolveOnDrive(
    std::filesystem::path host, const std::vector<std::string_view>& names)
{
    bool resolving = true; // once a component is missing, the rest cannot exist either
    for (const std::string_view component : names) {
        const std::wstring name = WideFromCp1252(component);
        // A colon would name a stream of a file, '*' and '?' a pattern: no such entry.
        if (!IsPlainName(name))
            return std::nullopt;
        if (resolving) {
            if (const auto found = FindEntry(LongPath(host), name)) {
                host /= *found;
                continue;
            }
            resolving = false;
        }
        host /= name;
    }
    return host;
}

} // namespace Platform
