// SPDX-License-Identifier: MIT
#pragma once

// Runs undone while the planner started (bundles "unsettled"): the planner's server read
// the hive in one of two versions and writes its copy back when it ends, perhaps without
// the item's value while the item's files are back. A start without the planner puts the
// value's lines back where they are missing, so the registry agrees with the files again.

#include <filesystem>

namespace Removal {

// After a run that was cut off (a bundle "started" or "restoring"), also removes the
// temporary files its saves left (RemoveInterruptedSaves).
// Settles the prefix's unsettled bundles below bundleRoot, unless the planner runs (they
// wait for a later start) or another Zorvik holds the prefix's lock. A bundle that
// cannot be settled now stays as it is. Never raises. The number of values put back.
int SettleUndoneRuns(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot);

// The same, for a caller that holds the prefix's lock.
int SettleUndoneRunsLocked(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot);

} // namespace Removal
