// SPDX-License-Identifier: MIT
#include "restoreflow.h"

#include "prefixlock.h"
#include "runsettling.h"

#include "clitexts.h"
#include "texts.h"
#include "windowtexts.h"

#include "textutil.h"

#include <algorithm>
#include <exception>

namespace Removal {

namespace {

using Texts::Txt;

// Each deletion or restore is held as the question's and the run's: undone on every way
// out, before a failure's error box.
class TBusyRun {
public:
    explicit TBusyRun(IRestoreWindow& window)
        : window_(window)
    {
        window_.ShowStatusPanel();
        window_.BeginBusy();
    }
    ~TBusyRun()
    {
        window_.EndBusy();
        window_.HideStatusPanel();
    }
    TBusyRun(const TBusyRun&) = delete;
    TBusyRun& operator=(const TBusyRun&) = delete;

private:
    IRestoreWindow& window_;
};

std::string NameOf(const IRestoreWindow& window, const TBundleManifest& manifest)
{
    return OnOneLine(window.NameForQuestion(manifest.Kind, manifest.DisplayText, manifest.ValueName));
}

// The question names every item (as many as the dialog has lines for) and sums up what
// comes back.
std::string RestoreQuestion(const IRestoreWindow& window, const std::vector<TBundleInfo>& bundles)
{
    std::string question = Txt(bundles.size() == 1 ? Texts::TxtAskRestore : Texts::TxtAskRestoreTogether);
    const std::size_t room = Platform::kDialogLines - 2;
    const std::size_t named = bundles.size() <= room ? bundles.size() : room - 1;
    std::vector<TBundleEntry> all;
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        const TBundleManifest& manifest = bundles[i].Manifest;
        if (i < named)
            question += "|<b>" + NameOf(window, manifest);
        all.insert(all.end(), manifest.Entries.begin(), manifest.Entries.end());
    }
    if (named < bundles.size())
        question += "|\x85 (+" + std::to_string(bundles.size() - named) + ")";
    if (const std::string summary = RestoreSummary(all); !summary.empty())
        question += "|" + summary;
    return question;
}

// The note of the history's offer: the chosen items, then those of the deletions that keep
// the files they need.
std::string TogetherNote(const IRestoreWindow& window, const THistory& history,
    const std::vector<TBundleInfo>& chosen, const std::vector<std::string>& together)
{
    const auto names = [&](bool chosenOnes) {
        std::string list;
        for (const TBundleInfo& bundle : history.Bundles) {
            const bool isChosen = std::any_of(
                chosen.begin(), chosen.end(), [&](const TBundleInfo& c) { return c.Id == bundle.Id; });
            const bool isWanted = std::find(together.begin(), together.end(), bundle.Id) != together.end();
            if (isWanted && isChosen == chosenOnes)
                list += (list.empty() ? "" : ", ") + NameOf(window, bundle.Manifest);
        }
        return list;
    };
    return Texts::Fill(Texts::TxtRestoreTogether, { names(true), names(false) });
}

} // namespace

std::string OnOneLine(const std::string& text)
{
    std::string shown = Platform::VisibleText(text);
    std::replace(shown.begin(), shown.end(), '|', '\xa6');
    return shown;
}

std::string ConflictsText(const std::string& heading, const std::vector<TRestoreConflict>& conflicts)
{
    // "\x85" is CP1252's ellipsis.
    const std::size_t room = Platform::kDialogLines - 1;
    const std::size_t shown = conflicts.size() <= room ? conflicts.size() : room - 1;
    std::string text = heading;
    for (std::size_t i = 0; i < shown; ++i)
        text += "|" + OnOneLine(conflicts[i].Path + ": " + conflicts[i].Reason);
    if (shown < conflicts.size())
        text += "|\x85 (+" + std::to_string(conflicts.size() - shown) + ")";
    return text;
}

std::string RestoreSummary(const std::vector<TBundleEntry>& entries)
{
    std::size_t scripts = 0;
    std::size_t pictures = 0;
    std::size_t surfaces = 0;
    bool registry = false;
    for (const TBundleEntry& entry : entries) {
        if (entry.Kind == TBundleEntryKind::RegistryValue) {
            registry = true;
            continue;
        }
        switch (entry.Role) {
        case Platform::TFileRole::Script:
            ++scripts;
            break;
        case Platform::TFileRole::Picture:
            ++pictures;
            break;
        case Platform::TFileRole::Surface:
            ++surfaces;
            break;
        }
    }
    std::vector<std::string> parts;
    const auto count = [&parts](std::size_t n, const Texts::TTextTable& one, const Texts::TTextTable& many) {
        if (n > 0)
            parts.push_back(std::to_string(n) + " " + Txt(n == 1 ? one : many));
    };
    count(scripts, Texts::TxtUniFile, Texts::TxtUniFiles);
    count(pictures, Texts::TxtPicture, Texts::TxtPictures);
    count(surfaces, Texts::TxtSurfaceFile, Texts::TxtSurfaceFiles);
    if (registry)
        parts.push_back(Txt(Texts::TxtRegistryEntry));
    if (parts.empty())
        return {};
    std::string list = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        list += (i + 1 == parts.size() ? Txt(Texts::TxtSummaryAnd) : std::string(", ")) + parts[i];
    return Texts::Fill(Texts::TxtRestoreBringsBack, { list });
}

void RestoreThroughHistory(IRestoreWindow& window, const TRestorePlace& place)
{
    std::vector<std::string> together;
    std::string note;
    // Items whose files another deletion keeps are offered again, selected with it.
    for (;;) {
        const THistory history = MakeHistory(ReadPrefixBundles(place.BundleRoot, place.Prefix.Root()));
        const std::vector<std::size_t> offered
            = together.empty() ? std::vector<std::size_t> {} : RestorableRowsOf(history, together);
        const std::vector<TBundleInfo> chosen = window.ChooseFromHistory(history, offered, note);
        if (chosen.empty())
            return;
        together = RestoreChosenBundles(window, place, chosen);
        if (together.empty())
            return;
        note = TogetherNote(window, history, chosen, together);
    }
}

std::vector<std::string> RestoreChosenBundles(
    IRestoreWindow& window, const TRestorePlace& place, const std::vector<TBundleInfo>& bundles)
{
    if (bundles.empty())
        return {};
    if (Platform::WineServerRunning(place.Prefix, place.Locations)) {
        window.ShowMessage(Txt(Texts::TxtHostRunning));
        return {};
    }
    if (window.AskQuestion(RestoreQuestion(window, bundles)) != TAnswer::Ja)
        return {};
    // No other Zorvik changes the prefix while it is put back.
    const Platform::TExclusiveFileLock lock = LockPrefix(
        place.BundleRoot, place.Prefix.Root(), kPrefixLockWaitMs, [&window] { window.ProcessMessages(); });
    if (!lock.Held()) {
        window.ShowMessage(Txt(Texts::TxtOtherZorvikRunning));
        return {};
    }

    std::vector<std::filesystem::path> dirs;
    for (const TBundleInfo& bundle : bundles)
        dirs.push_back(bundle.Dir);
    TRestoreResult result;
    {
        const TBusyRun busy(window);
        window.ShowStatus(Txt(Texts::TxtRestoring));
        TRestoreOptions options;
        options.Locations = place.Locations;
        // Each step is held in the panel as the deletion's steps are; the names come from
        // the bundle, so they are shown on one line.
        options.Progress = [&window](const TRestoreStep& step) {
            window.ShowStatus(Platform::VisibleText(RestoreStepText(step)));
        };
        try {
            result = RestoreBundles(dirs, options);
        } catch (...) {
            window.ShowStatus(Txt(Texts::TxtError));
            throw;
        }
        if (result.Restored) {
            window.ReloadLists();
            window.ShowStatus(Txt(Texts::TxtDone));
        } else {
            window.ShowStatus(Txt(Texts::TxtError));
        }
    }
    if (result.Restored)
        return {};
    if (result.Busy) {
        window.ShowMessage(Txt(Texts::TxtOtherZorvikRunning));
        return {};
    }
    // When every conflict is a file that another bundle keeps, restoring them together
    // mends it: the history offers that instead of a message.
    std::size_t shared = 0;
    for (const TNeededBundle& needed : result.NeededBundles)
        shared += needed.Files.size();
    if (!result.NeededBundles.empty() && shared == result.Conflicts.size()) {
        std::vector<std::string> ids;
        for (const TBundleInfo& bundle : bundles)
            ids.push_back(bundle.Id);
        for (const TNeededBundle& needed : result.NeededBundles)
            ids.push_back(needed.Id);
        return ids;
    }
    window.ShowMessage(ConflictsText(Txt(Texts::TxtRestoreConflicts), result.Conflicts));
    return {};
}

void OfferInterruptedRun(IRestoreWindow& window, const TRestorePlace& place)
{
    // A deletion undone while the planner started may have left the registry without the
    // item's value while its files are back.
    if (SettleUndoneRuns(place.BundleRoot, place.Prefix.Root()) > 0)
        window.ReloadLists();
    const auto bundle = FindInterruptedBundle(place.BundleRoot, place.Prefix.Root());
    if (!bundle)
        return;
    // A restore that was cut off is completed rather than undone.
    const bool restoring = bundle->Manifest.State == TBundleState::Restoring;
    const std::string name = OnOneLine(bundle->Manifest.DisplayText);
    if (window.AskQuestion(
            Texts::Fill(restoring ? Texts::TxtAskCompleteRestore : Texts::TxtAskUndoInterrupted, { name }))
        != TAnswer::Ja) {
        // The bundle stays as it is, restorable, and the history lists it first.
        window.ShowInformation(Texts::Fill(Texts::TxtUndoLater, { name }));
        return;
    }
    TRestoreOptions options;
    options.Locations = place.Locations;
    TRestoreResult result;
    try {
        result = RestoreBundle(bundle->Dir, options);
    } catch (const std::exception& error) {
        window.ShowMessage(Texts::Fill(Texts::TxtRestoreFailed, { Platform::Utf8ToCp1252(error.what()) }));
        return;
    }
    if (result.Busy) {
        window.ShowMessage(Txt(Texts::TxtOtherZorvikRunning));
        return;
    }
    if (!result.Restored) {
        window.ShowMessage(ConflictsText(Txt(Texts::TxtRestoreConflicts), result.Conflicts));
        return;
    }
    window.ReloadLists();
}

} // namespace Removal
