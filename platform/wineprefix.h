// SPDX-License-Identifier: MIT
#pragma once

// TWinePrefix is the installation host: where the planner's registry and drives are.
//   - Linux: a Wine prefix. The registry is the hive file <root>/user.reg, a drive X: is
//     <root>/dosdevices/x: (a link Wine makes), and a name that does not exist as written
//     is looked up ignoring ASCII case, as Wine does.
//   - Windows: the machine itself. A default host (empty root: Native()) uses drive paths
//     as they stand, with HKEY_CURRENT_USER as the registry; names compare ignoring case
//     as NTFS does, so no lookup is needed. A host given a root folder stands for a
//     machine whose drive X: is <root>\drive_x (the layout of a Wine prefix's drive_c):
//     what tests use to work in a folder of their own.
// The registry accessor (registry.h) takes the host; the domain never looks inside it.

#include "folderhandle.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The Wine prefix that holds the planner's registry and drives.
class TWinePrefix final {
public:
    explicit TWinePrefix(std::filesystem::path root);

    // The host the program works on: on Linux $WINEPREFIX, or ~/.wine when it is unset or
    // empty (Wine's own rule); on Windows the machine itself.
    static TWinePrefix FromEnvironment();

    const std::filesystem::path& Root() const { return root_; }

    // The current user's registry branch: <prefix>/user.reg (on Windows, where the
    // registry is HKEY_CURRENT_USER, a path of no use).
    std::filesystem::path UserHive() const { return root_ / "user.reg"; }

    // Maps an absolute Windows path ("C:\a\b", CP1252) through <prefix>/dosdevices/<drive>:.
    // Each component that does not exist as written is looked up ignoring ASCII case;
    // components that exist in no case stay as written. A trailing backslash is allowed.
    // Relative, empty, UNC and drive-less paths name nothing: the result is empty, so
    // nothing ever resolves against the current directory. "." and ".." components also
    // name nothing, so a path can never climb out of the drive it names.
    std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath) const;

    // A folder opened for walking or listing. The drive's own folder is opened as the
    // prefix maps it (the prefix's path and dosdevices/<drive>: links followed); every
    // component below it is opened relative to its parent with O_NOFOLLOW, so no link
    // inside the drive leads a walk or a deletion out of the tree. A component that is a
    // link (also when found ignoring case) counts as missing. Case is looked up as
    // ToHostPath does. Handle is closed and Error says why (an errno value, ENOENT for
    // anything missing) when the folder cannot be opened; HostPath is the host path it
    // was opened by.
    struct TFolder {
        TFolderHandle Handle;
        std::filesystem::path HostPath;
        int Error = 0;
    };
    TFolder OpenFolder(std::string_view windowsDir) const;

    // Opens a host folder below the host's drives by the same rule as OpenFolder: the
    // prefix's own links (the path to it, dosdevices/<drive>:) are followed, no link
    // below a drive's root is. For a host path recorded earlier (a restore): one that no
    // longer leads there without a link, or lies outside the host, names nothing.
    TFolderHandle OpenHostFolder(const std::filesystem::path& hostDir) const;

private:
    // The folder drive X: (drive: 'a' to 'z') stands for: the back end's mapping.
    std::filesystem::path DriveFolder(char drive) const;

    std::filesystem::path root_;
};

// The entry of folder that stands for utf8Name: the exact name when it exists (links
// included), otherwise the first entry equal to it ignoring ASCII case (on Windows, as
// NTFS compares); empty when none.
std::optional<std::string> FindEntryIgnoringCase(const TFolderHandle& folder, const std::string& utf8Name);

// Looks up one component below a host directory: the exact name when it exists,
// otherwise the first entry whose name equals it ignoring ASCII case; empty when none.
std::optional<std::filesystem::path> ResolveComponentIgnoringCase(
    const std::filesystem::path& dir, const std::string& utf8Name);

} // namespace Platform
