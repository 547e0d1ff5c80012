// SPDX-License-Identifier: MIT
#pragma once

// Putting deletions back from a window: the history chosen from, the one question (the
// items' names in bold and what comes back), the run with the busy state and the status
// panel's steps, the refusals (the planner running, another Zorvik at work, conflicts,
// each changing nothing), the offer to restore together with the deletions that keep
// files the items need, and the offer at start to undo a run that was cut off. The flow
// never opens a window itself: it works through IRestoreWindow, which both main windows
// implement and which its tests fake.

#include "ideletewindow.h"
#include "itemkind.h"
#include "restore.h"
#include "restorebundle.h"
#include "restorehistory.h"

#include "wineprefix.h"
#include "wineserverprobe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Removal {

// What the restore flow needs of the main window: what the delete workflow needs (the
// question, the error message, the status panel, the busy state), and the information
// message, both lists, the history dialog and the items' names. Texts are CP1252; the
// dialogs' lines are separated by "|", a line starting with "<b>" is bold.
class IRestoreWindow : public IDeleteWindow {
public:
    // A modal message with the information picture.
    virtual void ShowInformation(const std::string& text) = 0;

    // Loads both lists again (each with its first line selected and its preview shown).
    virtual void ReloadLists() = 0;

    // Shows the history modally. offered: rows to select (restoring them together is
    // offered, note above the list says why, Restore has the focus); empty: the history
    // selects FirstRestorable. The bundles chosen with Restore, in the history's order;
    // none when it was closed.
    virtual std::vector<TBundleInfo> ChooseFromHistory(
        const THistory& history, const std::vector<std::size_t>& offered, const std::string& note)
        = 0;

    // How the dialogs name an item of that kind (Catalogue::NameForQuestion over the
    // window's list of the kind).
    virtual std::string NameForQuestion(
        TItemKind kind, const std::string& displayText, const std::string& valueName) const = 0;
};

// Where the flow restores: the prefix, the bundles' root (with the prefix's lock beside
// it), and where the planner's server is looked for.
struct TRestorePlace {
    Platform::TWinePrefix Prefix;
    std::filesystem::path BundleRoot = DefaultBundleRoot();
    Platform::TServerLocations Locations = Platform::TServerLocations::FromEnvironment();
};

// A text from outside (a caption, a path) within one dialog line: control characters
// written out, and a "|" (which would start a new line) as the broken bar.
std::string OnOneLine(const std::string& text);

// The heading and one line per conflict, as many as the dialog has room for; a longer
// list ends with a line that says how many more there are.
std::string ConflictsText(const std::string& heading, const std::vector<TRestoreConflict>& conflicts);

// What the entries put back ("Zurück kommen 1 Uni-Datei, 2 Bilder und der
// Registrierungseintrag."); empty when they hold nothing.
std::string RestoreSummary(const std::vector<TBundleEntry>& entries);

// The history of the prefix, a restore of what the user chooses in it, and again with the
// deletions added whose files the chosen items need, as long as such an offer is taken.
void RestoreThroughHistory(IRestoreWindow& window, const TRestorePlace& place);

// Asks, then puts the bundles back in one all-or-nothing run with the busy state and the
// status panel, and reloads the lists. When the items need files that only other bundles
// keep, no message is shown: the ids to restore together (these bundles and those) are
// returned; otherwise none. A failure while putting back shows "Fehler" and is raised
// after the busy state is undone.
std::vector<std::string> RestoreChosenBundles(
    IRestoreWindow& window, const TRestorePlace& place, const std::vector<TBundleInfo>& bundles);

// At start: settles runs undone while the planner started, then offers once to undo a
// deletion of the prefix that was cut off (or to complete a restore that was). "Nein"
// keeps the bundle restorable and says where to find it later.
void OfferInterruptedRun(IRestoreWindow& window, const TRestorePlace& place);

} // namespace Removal
