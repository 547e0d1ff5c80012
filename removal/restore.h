// SPDX-License-Identifier: MIT
#pragma once

// Putting deletions back from their restore bundles: all or nothing.
//
// Every entry of every bundle is checked before the first change: that it names a place a
// deletion acts on (a script file directly in the import folder, a file below the Agency
// folder's JPG\ or BMP\ tree, a file directly in its Srf\ folder, the item's value in the
// planner's furniture or gadget key), resolved as the deletion resolves it (the prefix's
// drive of the planner's directories, no link below it, no ".."); that its saved copy is
// there, whole (SHA-256) and can be moved or copied out; that its place is free (or holds
// the same bytes), also ignoring ASCII case; that the folders can be written and the disks
// have room. Any conflict changes nothing. Otherwise the bundles are marked "restoring",
// the files are put back first and the registry values last, and a failure on the way
// undoes what was done. A restore cut off anywhere (kill -9 included) leaves its bundles
// "restoring"; restoring them again completes it.

#include "restorebundle.h"

#include "wineserverprobe.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Removal {

// One reason a bundle cannot be put back, with the path (or key) it concerns, in CP1252
// (a Windows path where there is one).
struct TRestoreConflict {
    std::string Path;
    std::string Reason;
};

// Another bundle of the prefix that holds files the restored items use (a texture or
// surface file shared with an item deleted later): restoring it together with them
// mends the conflicts that name it.
struct TNeededBundle {
    std::string Id;
    std::filesystem::path Dir;
    std::vector<std::string> Files; // Windows paths (CP1252)
};

struct TRestoreResult {
    bool Restored = false;
    std::vector<TRestoreConflict> Conflicts; // empty when restored
    std::vector<TNeededBundle> NeededBundles; // bundles to add to the run, see above
    // Another Zorvik program is changing the prefix (it held the prefix's lock): nothing
    // was looked at or changed.
    bool Busy = false;
};

// One change a restore is about to make, for a progress display: a file put back, a script
// file written back with its block, or the registry entry.
struct TRestoreStep {
    enum class TKind { PutBackFile, RewriteScript, RegistryValue } Kind = TKind::PutBackFile;
    std::string WindowsPath; // the file (CP1252); the key for the registry entry
    std::string Name; // the file's name, or the value's name (CP1252)
};

// The step as the status panel and the console show it, in the interface language.
std::string RestoreStepText(const TRestoreStep& step);

enum class TRestoreMode {
    Restore, // on request: refused while the planner runs; the bundles end Restored
    UndoRun, // the run's own undo after the planner started: files only, no lock taken
             // (the run holds it); the bundle ends Undone
};

struct TRestoreOptions {
    TRestoreMode Mode = TRestoreMode::Restore;
    Platform::TServerLocations Locations = Platform::TServerLocations::FromEnvironment();
    // The planner's directories (CP1252, each ending with a backslash) as the run that
    // made the bundle used them, for that run's own undo; empty: read from the prefix's
    // registry, as a deletion reads them.
    std::string AgencyDir;
    std::string ImportDir;
    // How long a restore waits for another Zorvik's deletion or restore of the prefix
    // (the prefix's lock, beside the bundles' folder).
    int LockWaitMs = 3000;
    // A deletion's own undo, inside its run: the run holds the prefix's lock, and it puts
    // back only what it has just taken, so the shared files are not looked at either.
    bool WithinRun = false;
    // Told before each file is put back and before the registry entry, in that order (the
    // undo after a failure is not reported). It may process the window's messages; what
    // it throws stops the run, which is then undone.
    std::function<void(const TRestoreStep&)> Progress;
    // Test seams: BeforeChange runs before each change the restore makes to the disk (the
    // bundle's manifest included), so a test can end the process there; CopyAcross makes
    // every saved file come back by copy, as from a bundle on another file system.
    std::function<void()> BeforeChange;
    bool CopyAcross = false;
};

// Puts back the bundles in one all-or-nothing run (see the top of this file); all must be
// bundles of one prefix. A manifest that cannot be read raises EBundleError or
// Platform::EFileError before anything changes. A failure while putting back raises
// Platform::EFileError (or Platform::ERegistryError) after what was done is undone; its
// reason says whether the undo was whole (the bundles then keep their states) or which
// file could not be put back where it was (the bundles stay "restoring").
TRestoreResult RestoreBundles(
    const std::vector<std::filesystem::path>& bundleDirs, const TRestoreOptions& options = {});

// One bundle.
TRestoreResult RestoreBundle(const std::filesystem::path& bundleDir, const TRestoreOptions& options = {});
// One bundle within a deletion's run (WithinRun): its undo.
TRestoreResult RestoreBundle(const std::filesystem::path& bundleDir, TRestoreMode mode,
    const Platform::TServerLocations& locations = Platform::TServerLocations::FromEnvironment());

// Removes the temporary files that saves of an interrupted run left in the prefix: regular
// files named ".<name>.XXXXXX" (six letters or digits) beside user.reg and in the import
// folder (importDir, a Windows path), <name> being user.reg or a script file's name
// ("*.uni"); nothing else. For a caller that holds the prefix's lock, so that no save of
// another Zorvik is under way. The number removed.
int RemoveInterruptedSaves(const Platform::TWinePrefix& prefix, const std::string& importDir);

// The conflicts as lines "<path>: <reason>", for a message.
std::string DescribeConflicts(const std::vector<TRestoreConflict>& conflicts);

} // namespace Removal
