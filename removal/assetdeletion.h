// SPDX-License-Identifier: MIT
#pragma once

// Deleting an item's pictures and surface files. Failures of single
// files are passed over: each operation either deletes or leaves things as they are.

#include "fileops.h"

#include <string>
#include <string_view>
#include <vector>

namespace Removal {

// Results of DeleteSurfaceFile.
inline constexpr int kSurfaceDeleted = 0;
inline constexpr int kSurfaceNotDeleted = 1;
inline constexpr int kNoSurfaceFile = 2;

// Deletes every file called fileName (ASCII case ignored, whole name) in dir (a Windows
// path) and in its subdirectories whose names have no full stop. Only entry names are
// compared, so nothing outside the tree is reached; links are never followed, neither on
// the way to dir below the drive's root nor inside the tree. Every deletion goes through
// TFileSystem::RemoveFile, relative to the folder the walk holds.
void DeleteFileInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName);

// Deletes exactly what DeleteFileInTree once per name would, in one walk of the tree.
void DeleteFilesInTree(
    const Platform::TFileSystem& fileSystem, std::string_view dir, const std::vector<std::string>& names);

// Deletes agencyDir + "Srf\" + name. A name that is a path (with "\", "/", ":" or ".."), or
// that holds a control character (below 32, NUL included), names no surface file.
int DeleteSurfaceFile(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir, std::string_view name);

// DeleteSurfaceFile for each name, in one listing of the surface folder; a name listed
// again does nothing more (kNoSurfaceFile). The results are in the order of the names.
std::vector<int> DeleteSurfaceFiles(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    const std::vector<std::string>& names);

} // namespace Removal
