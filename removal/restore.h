// SPDX-License-Identifier: MIT
#pragma once

// Putting a deletion back from its restore bundle: all or nothing.

#include "restorebundle.h"

#include "wineserverprobe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Removal {

// One reason a bundle cannot be put back, with the path (or key) it concerns, in CP1252
// (a Windows path where there is one).
struct TRestoreConflict {
    std::string Path;
    std::string Reason;
};

struct TRestoreResult {
    bool Restored = false;
    std::vector<TRestoreConflict> Conflicts; // empty when restored
};

enum class TRestoreMode {
    Restore, // on request: refused while the planner runs; the bundle ends Restored
    UndoRun, // the run's own undo after the planner started: files only; the bundle ends Undone
};

// Checks every entry first: the planner is not running (Restore), a rewritten script file
// still has the bytes that were written, a removed file's place is free (or holds the same
// bytes), the registry value is absent (or has the same lines). Any conflict: nothing is
// changed and every conflict is listed. Otherwise everything is put back, newest change
// first (script files written atomically, files moved back with their mode and time, the
// value's lines inserted where Wine's order puts them) and the bundle's state is set.
// A manifest that cannot be read raises EBundleError or Platform::EFileError; a failure
// while putting back raises Platform::EFileError or Platform::ERegistryError.
TRestoreResult RestoreBundle(const std::filesystem::path& bundleDir,
    TRestoreMode mode = TRestoreMode::Restore,
    const Platform::TServerLocations& locations = Platform::TServerLocations::FromEnvironment());

// The conflicts as lines "<path>: <reason>", for a message.
std::string DescribeConflicts(const std::vector<TRestoreConflict>& conflicts);

} // namespace Removal
