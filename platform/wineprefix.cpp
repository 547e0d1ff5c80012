// SPDX-License-Identifier: MIT
#include "wineprefix.h"

#include "backend.h"
#include "drivepath.h"
#include "hostpath.h"
#include "inputfile.h"
#include "textutil.h"

#include <cerrno>
#include <utility>

namespace Platform {

// Maps Windows drive paths to the host in two ways. OpenFolder walks down from the drive, opening
// each component through its parent's handle, so every one must exist. ToHostPath returns only a
// path and leaves the names below the drive to the back end.
TWinePrefix::TFolder TWinePrefix::OpenFolder(std::string_view windowsDir) const
{
    TFolder folder;
    folder.Error = ENOENT;
    const auto components = SplitDrivePath(windowsDir);
    if (!components)
        return folder;
    folder.HostPath = DriveFolder(components->Drive);
    TFolderHandle handle = TFolderHandle::Open(folder.HostPath, &folder.Error);
    if (!handle.IsOpen())
        return folder;
    for (const std::string_view component : components->Names) {
        const auto name = FindEntryIgnoringCase(handle, Cp1252ToUtf8(component));
        if (!name) {
            // The lookup gives no reason of its own, so the value is set here rather than left
            // from an earlier open.
            folder.Error = ENOENT;
            return folder;
        }
        TFolderHandle below = handle.OpenBelow(*name, &folder.Error);
        if (!below.IsOpen())
            return folder;
        // Extended only after the open succeeded: when C:\a\b fails at b, HostPath still ends at
        // a.
        folder.HostPath = JoinHostPath(folder.HostPath, *name);
        handle = std::move(below);
    }
    folder.Handle = std::move(handle);
    folder.Error = 0;
    return folder;
}

std::optional<std::filesystem::path> TWinePrefix::ToHostPath(std::string_view windowsPath) const
{
    const auto components = SplitDrivePath(windowsPath);
    if (!components)
        return std::nullopt;
    std::filesystem::path drive = DriveFolder(components->Drive);
    // Only the drive itself has to exist; names missing below it can still yield a path.
    if (!HostFileExists(drive, Backend::kDriveExistence))
        return std::nullopt;
    return Backend::ResolveOnDrive(std::move(drive), components->Names);
}

} // namespace Platform
