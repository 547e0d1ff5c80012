// SPDX-License-Identifier: MIT
#pragma once

// The steps of the delete buttons' handlers: confirmation, busy state, script scan,
// deletion of the unused assets and of the registry entry, list reload.

#include "ideletewindow.h"
#include "itemkind.h"

#include "fileops.h"

#include <filesystem>
#include <functional>
#include <string>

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
    // Where the run keeps its restore bundle (DefaultBundleRoot()); empty: no bundle.
    std::filesystem::path BundleRoot;
};

// The texts the run shows, in the interface language, taken from the text tables by the
// caller: the kind's question and failure message, and the status texts.
struct TDeletionPlan;

struct TDeleteTexts {
    std::string Question; // TxtAskDeleteFurniture / TxtAskDeleteGadget
    std::string NotDeleted; // TxtFurnitureNotDeleted / TxtGadgetNotDeleted
    std::string PlannerRunning; // shown instead of the question while the planner runs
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
    PlannerStarted, // the registry step found the planner running: message and "Fehler", no reload
};

// Runs one deletion. While a wineserver runs for the prefix (plannerRunning, when given,
// stands in for Platform::WineServerRunning) the planner would overwrite our registry
// change and may hold the script files open, so the run stops with a message: before the
// question, and again after it before anything changes. A hive that cannot be written
// raises Platform::EFileError before anything changes. Every change goes through
// fileSystem. A failure the platform raises (a script file that cannot be read or
// written) passes on to the caller after the busy state has been undone.
TDeleteOutcome RunDeleteWorkflow(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts,
    const std::function<bool()>& plannerRunning = {});

} // namespace Removal
