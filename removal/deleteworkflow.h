// SPDX-License-Identifier: MIT
#pragma once

// The steps of the delete buttons' handlers: confirmation, busy state, script scan,
// deletion of the unused assets and of the registry entry, list reload.

#include "ideletewindow.h"
#include "itemkind.h"
#include "prefixlock.h"

#include "fileops.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Removal {

// Copies of what the run works on, taken from the selected item and the main window at
// the moment of the click: the reload releases the item objects.
struct TDeleteRequest {
    TItemKind Kind = TItemKind::Furniture;
    std::string BlockName;
    std::string ValueName;
    std::string AgencyDir; // ends with a backslash
    std::string ImportDir; // ends with a backslash
    std::string DisplayText; // the item's caption, for the restore bundle
    // How the question names the item (quotes included); "\"" + DisplayText + "\"" when
    // empty. A window adds what tells alike captions apart.
    std::string NameInQuestion;
    // Where the run keeps its restore bundle (DefaultBundleRoot()); empty: no bundle, no
    // lock and no undo (tests of single steps).
    std::filesystem::path BundleRoot;
    // How long the run waits for another Zorvik that changes the prefix (PrefixLockFile).
    int LockWaitMs = kPrefixLockWaitMs;
};

// The texts the run shows, in the interface language, taken from the text tables by the
// caller: the kind's question and failure message, and the status texts.
struct TDeletionPlan;

struct TDeleteTexts {
    std::string Question; // TxtAskDeleteFurniture / TxtAskDeleteGadget
    std::string NotDeleted; // TxtFurnitureNotDeleted / TxtGadgetNotDeleted
    std::string PlannerRunning; // shown instead of the question while the planner runs
    std::string OtherRunning; // another Zorvik holds the prefix's lock
    std::string Failed; // a failure stopped the run, all put back ("%s": the failure)
    std::string NotUndone; // ... and not all could be put back ("%s": failure, then what)
    std::string SearchingScripts; // TxtSearchingScripts
    std::string DeletingScript; // TxtDeletingScript
    std::string DeletingTextures; // TxtDeletingTextures
    std::string DeletingPreview; // TxtDeletingPreview
    std::string DeletingSurface; // TxtDeletingSurface
    std::string DeletingRegistry; // TxtDeletingRegistry
    std::string Done; // TxtDone
    std::string Error; // TxtError
    // The sentence that says what a plan will change and delete (Texts::DeletionSummary).
    // When given, the deletion is planned before the question (the window busy meanwhile),
    // and the question gets two more lines: the item's display text in bold and quotes,
    // and this sentence.
    std::function<std::string(const TDeletionPlan&)> PlanSummary;
};

enum class TDeleteOutcome {
    PlannerRunning, // the planner runs for the prefix: message shown, nothing changed
    Declined, // the question was not answered with the first button
    ScriptNotDeleted, // a script file could not be deleted: message and "Fehler" shown
    Deleted, // the run went through to the reload and "OK"
    PlannerStarted, // the registry step found the planner running, or it started as the
                    // hive was written: all put back, message and "Fehler", no reload
    OtherRunning, // another Zorvik was changing the prefix: message shown, nothing changed
    Failed, // a failure stopped the run: what it changed was put back, message and "Fehler"
};

// What a run leaves for a caller that reports on each file (zorvik-cli).
struct TDeleteReport {
    // Failed: what failed, as the message names it ("<file>: <reason>").
    std::string Failure;
    // Failed: what the undo could not put back, a line each; empty when all was.
    std::vector<std::string> NotPutBack;
    // Files the run meant to delete that stayed (their removal was refused), Windows paths.
    std::vector<std::string> Kept;
};

// Runs one deletion. While a wineserver runs for the prefix (plannerRunning, when given,
// stands in for Platform::WineServerRunning) the planner would overwrite our registry
// change and may hold the script files open, so the run stops with a message: before the
// question, again after it before anything changes, and once more right after the hive is
// written. After the question the run holds the prefix's lock to its end; another Zorvik
// holding it is waited for, then reported. Every change goes through fileSystem, into the
// run's restore bundle. A failure after the question (one the platform raises, a hive
// that cannot be written, a planner that started) is put back from the bundle before it
// is reported, so the prefix is as it was; the message says what failed and what could
// not be put back, if anything. The busy state is undone on every way out.
TDeleteOutcome RunDeleteWorkflow(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts,
    const std::function<bool()>& plannerRunning = {}, TDeleteReport* report = nullptr);

} // namespace Removal
