// SPDX-License-Identifier: MIT
#include "deleteworkflow.h"

#include "assetdeletion.h"
#include "deletionplan.h"
#include "entrydeletion.h"
#include "registry.h"
#include "restore.h"
#include "restorejournal.h"
#include "scriptscan.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

namespace {

// The busy state of one run and the four name lists it owns. The destructor leaves the
// busy state in the reverse order of entering it (lists cleared, busy ended, panel hidden)
// on every way out, a raised failure included, so no exit leaves the window disabled.
class TBusyRun final {
public:
    explicit TBusyRun(IDeleteWindow& window)
        : window_(window)
    {
        window_.ShowStatusPanel();
        try {
            window_.BeginBusy();
        } catch (...) {
            window_.HideStatusPanel();
            throw;
        }
    }
    ~TBusyRun()
    {
        Lists.Clear();
        window_.EndBusy();
        window_.HideStatusPanel();
    }
    TBusyRun(const TBusyRun&) = delete;
    TBusyRun& operator=(const TBusyRun&) = delete;

    TAssetLists Lists;

private:
    IDeleteWindow& window_;
};

// The steps after the busy state began; every change goes through fileSystem (the journal,
// when there is one).
TDeleteOutcome RunSteps(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TRestoreJournal* journal, const TDeleteRequest& request, const TDeleteTexts& texts,
    TAssetLists& lists)
{
    const std::string& agencyDir = request.AgencyDir;
    window.ShowStatus(texts.SearchingScripts);
    const TScanResult scanResult = ScanScripts(
        fileSystem, request.ImportDir, request.BlockName, lists, [&window] { window.ProcessMessages(); });
    window.ShowStatus(texts.DeletingScript);

    if (scanResult == TScanResult::ScriptNotDeleted) {
        window.ShowMessage(texts.NotDeleted);
        window.ShowStatus(texts.Error);
        return TDeleteOutcome::ScriptNotDeleted;
    }

    const std::string jpgDir = agencyDir + "JPG\\";
    const std::string bmpDir = agencyDir + "BMP\\";
    if (!lists.Jpegs.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, jpgDir, lists.Jpegs);
    }
    if (!lists.Bmps.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, bmpDir, lists.Bmps);
    }
    if (!lists.Previews.empty()) {
        window.ShowStatus(texts.DeletingPreview);
        DeleteFilesInTree(fileSystem, jpgDir, Platform::WithSuffix(lists.Previews, ".jpg"));
        DeleteFilesInTree(fileSystem, bmpDir, Platform::WithSuffix(lists.Previews, ".bmp"));
    }
    if (!lists.Surfaces.empty()) {
        window.ShowStatus(texts.DeletingSurface);
        DeleteSurfaceFiles(fileSystem, agencyDir, lists.Surfaces);
    }

    window.ShowStatus(texts.DeletingRegistry);
    const Platform::TValueRemoval entry = DeleteEntry(fileSystem, request.Kind, request.ValueName);
    // The planner started during the run: Wine would write the entry back, so the run must
    // not end as if it had gone. What the run changed is put back from the bundle first,
    // so nothing is left half done. An undo that meets a conflict changes nothing and
    // leaves the bundle "started", so that the next start offers it back and names the
    // conflict. Any other reason the entry stays is passed over.
    if (entry == Platform::TValueRemoval::HostRunning) {
        if (journal) {
            journal->Finish(TBundleState::Failed);
            if (!RestoreBundle(journal->BundleDir(), TRestoreMode::UndoRun).Restored)
                journal->Finish(TBundleState::Started);
        }
        window.ShowMessage(texts.PlannerRunning);
        window.ShowStatus(texts.Error);
        return TDeleteOutcome::PlannerStarted;
    }

    window.ReloadList();
    window.ShowStatus(texts.Done);
    return TDeleteOutcome::Deleted;
}

// Busy while the question's plan is made, as during a preview search; undone on every way out.
class TBusyPlanning final {
public:
    explicit TBusyPlanning(IDeleteWindow& window)
        : window_(window)
    {
        window_.BeginBusy();
    }
    ~TBusyPlanning() { window_.EndBusy(); }
    TBusyPlanning(const TBusyPlanning&) = delete;
    TBusyPlanning& operator=(const TBusyPlanning&) = delete;

private:
    IDeleteWindow& window_;
};

// The question, and below it (lines are split at "|") the item's display text in bold and
// what the deletion will change and delete. A "|" of the display text is shown as "\xa6"
// so that it cannot split the line. A plan that fails leaves the summary out: the run
// meets the same failure after the answer and reports it then.
std::string QuestionText(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts)
{
    if (!texts.PlanSummary)
        return texts.Question;
    std::string shown = request.DisplayText;
    std::replace(shown.begin(), shown.end(), '|', '\xa6');
    std::string question = texts.Question + "|<b>\"" + shown + "\"";
    TBusyPlanning busy(window);
    try {
        TPlanRecorder recorder(fileSystem);
        question += "|" + texts.PlanSummary(PlanDeletion(recorder, request));
    } catch (const std::exception&) {
    }
    return question;
}

} // namespace

TDeleteOutcome RunDeleteWorkflow(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts, const std::function<bool()>& plannerRunning)
{
    const auto plannerRuns = [&] {
        return plannerRunning ? plannerRunning() : Platform::WineServerRunning(fileSystem.Prefix());
    };
    // Asked before the question so that the user is not asked in vain, and again after it:
    // the planner may have been started while the question was open.
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }
    if (window.AskQuestion(QuestionText(window, fileSystem, request, texts)) != kAnswerYes)
        return TDeleteOutcome::Declined;
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }
    // A hive that cannot be written would otherwise be found only after the script files
    // and pictures are gone.
    Platform::CheckHiveWritable(fileSystem.Prefix());

    // The restore bundle exists before anything changes; every change then goes through
    // the journal, which saves what the change takes away first.
    std::optional<TRestoreJournal> journal;
    if (!request.BundleRoot.empty()) {
        TBundleManifest head;
        head.Prefix = fileSystem.Prefix().Root();
        head.Kind = request.Kind;
        head.ValueName = request.ValueName;
        head.DisplayText = request.DisplayText;
        head.BlockName = request.BlockName;
        journal.emplace(fileSystem, request.BundleRoot, std::move(head));
    }
    const Platform::TFileSystem& changes
        = journal ? static_cast<const Platform::TFileSystem&>(*journal) : fileSystem;

    TBusyRun run(window);
    try {
        const TDeleteOutcome outcome
            = RunSteps(window, changes, journal ? &*journal : nullptr, request, texts, run.Lists);
        if (journal) {
            switch (outcome) {
            case TDeleteOutcome::Deleted:
                journal->Finish(TBundleState::Complete);
                PruneBundles(request.BundleRoot, fileSystem.Prefix().Root(), journal->BundleDir());
                break;
            case TDeleteOutcome::ScriptNotDeleted:
                journal->Finish(TBundleState::Failed);
                break;
            default:
                break;
            }
        }
        return outcome;
    } catch (...) {
        if (journal) {
            try {
                journal->Finish(TBundleState::Failed);
            } catch (const std::exception&) {
                // The bundle stays "started" and is offered back at the next start.
            }
        }
        throw;
    }
}

} // namespace Removal
