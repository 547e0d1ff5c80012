// SPDX-License-Identifier: MIT
#pragma once

// Whether the restore bundle of a deletion fits where it goes, found before the deletion's
// first change: a bundle folder that fills up midway would stop the deletion half done.

#include "deletionplan.h"

#include <cstdint>
#include <filesystem>

namespace Removal {

// The bytes the bundle of plan takes below root: the original of every script file the
// deletion rewrites, the files it removes where they lie on another file system than root
// (there they are copied; on the same one they are renamed), and room for the manifest.
std::uint64_t BundleBytesNeeded(const std::filesystem::path& root, const TDeletionPlan& plan);

// Raises Platform::EFileError naming root when its disk has less room than the bundle of
// plan needs. A disk whose room cannot be told passes.
void CheckBundleRoom(const std::filesystem::path& root, const TDeletionPlan& plan);

// The same for the deletion of request, before its first change: when the planner's trees
// lie on another file system than the bundle root, every file the deletion removes is
// copied into the bundle, so the deletion is planned and the copies counted.
void CheckBundleRoom(const Platform::TFileSystem& fileSystem, const TDeleteRequest& request);

} // namespace Removal
