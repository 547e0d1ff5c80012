// SPDX-License-Identifier: MIT
#include "deleteworkflow.h"

#include "nameset.h"

#include "assetdeletion.h"
#include "bundleroom.h"
#include "deletionplan.h"
#include "entrydeletion.h"
#include "registry.h"
#include "restore.h"
#include "restorejournal.h"
#include "runsettling.h"
#include "scriptscan.h"
#include "textutil.h"
#include "wineserverprobe.h"
#include "writechecks.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

namespace {

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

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

// Raised inside the run for a failure that is no platform error: the run puts back what
// it changed, as for any failure, and reports this text.
class ERunFailure final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first "%s" of text replaced by first, the next by second.
std::string Fill(std::string text, std::string_view first, std::string_view second = {})
{
    for (const std::string_view part : { first, second }) {
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, part);
    }
    return text;
}

// Notes each file whose removal was refused and which therefore stays.
class TKeptFiles final : public Platform::TFileSystemDecorator {
public:
    using TFileSystemDecorator::TFileSystemDecorator;
    bool RemoveFile(const Platform::TFileRemoval& file) const override
    {
        if (Inner().RemoveFile(file))
            return true;
        if (Platform::HostFileExists(file.HostPath, Platform::TExistence::EntryItself))
            Kept.push_back(file.DisplayName);
        return false;
    }
    std::vector<bool> RemoveFiles(const std::vector<Platform::TFileRemoval>& files) const override
    {
        std::vector<bool> removed = Inner().RemoveFiles(files);
        for (std::size_t k = 0; k < files.size(); ++k)
            if (!removed[k] && Platform::HostFileExists(files[k].HostPath, Platform::TExistence::EntryItself))
                Kept.push_back(files[k].DisplayName);
        return removed;
    }
    mutable std::vector<std::string> Kept;
};

// The planner's lines written back into the hive while its server may run: the server
// started after our check and read either version of the file, so the file gets the
// value's lines again now, and the bundle is marked for the next start to make sure.
const Platform::TServerLocations& NoServerLocations()
{
    static const Platform::TServerLocations none = [] {
        Platform::TServerLocations locations(std::filesystem::path("/nonexistent-zorvik-tmp"));
        locations.ProcRoot = "/nonexistent-zorvik-proc";
        return locations;
    }();
    return none;
}

// What a run's undo left out, a line each; empty when everything is back.
using TLeftOut = std::vector<std::string>;

TLeftOut Conflicts(const TRestoreResult& result)
{
    TLeftOut left;
    for (const TRestoreConflict& conflict : result.Conflicts)
        left.push_back(conflict.Path + ": " + conflict.Reason);
    return left;
}

// After a failure: everything back, the registry included, and the bundle "undone". What
// cannot be put back leaves the bundle "failed", offered in the history.
// How the run's undo puts its bundle back: within the run (its lock held), over the
// planner's directories the run worked in.
TRestoreOptions UndoOptions(const TDeleteRequest& request, TRestoreMode mode)
{
    TRestoreOptions options;
    options.Mode = mode;
    options.WithinRun = true;
    options.AgencyDir = request.AgencyDir;
    options.ImportDir = request.ImportDir;
    return options;
}

TLeftOut UndoAfterFailure(const TRestoreJournal& journal, const TDeleteRequest& request)
{
    try {
        journal.Finish(TBundleState::Failed);
        const TRestoreResult result
            = RestoreBundle(journal.BundleDir(), UndoOptions(request, TRestoreMode::Restore));
        if (!result.Restored)
            return Conflicts(result);
        MarkBundle(journal.BundleDir(), TBundleState::Undone);
        return {};
    } catch (const std::exception& error) {
        return { error.what() };
    }
}

// After the planner was seen: the files back (Wine owns the registry now). hiveWritten:
// the hive without the value had been renamed into place when the server was found, so
// the server may hold either version; the value's lines go back into the file, and the
// bundle stays "unsettled" until a start without the planner checks the value again. An
// undo that meets a conflict leaves the bundle "started", so that the next start offers
// it back and names the conflict.
TLeftOut UndoAfterPlanner(const TRestoreJournal& journal, bool hiveWritten, const TDeleteRequest& request)
{
    try {
        journal.Finish(TBundleState::Failed);
        const TRestoreResult result
            = RestoreBundle(journal.BundleDir(), UndoOptions(request, TRestoreMode::UndoRun));
        if (!result.Restored) {
            journal.Finish(TBundleState::Started);
            return Conflicts(result);
        }
        if (!hiveWritten)
            return {};
        const Platform::TWinePrefix& prefix = journal.Prefix();
        for (const TBundleEntry& entry : journal.Manifest().Entries)
            if (entry.Kind == TBundleEntryKind::RegistryValue
                && !Platform::CurrentLinesOfValue(prefix, entry.Key, entry.Lines))
                Platform::InsertValueLines(prefix, entry.Key, entry.Lines, NoServerLocations());
        MarkBundle(journal.BundleDir(), TBundleState::Unsettled);
        return {};
    } catch (const std::exception& error) {
        return { error.what() };
    }
}

// Whether the value is still there after a deletion that did not remove it.
bool ValueStays(const Platform::TWinePrefix& prefix, TItemKind kind, const std::string& valueName)
{
    Platform::TRegistry registry(prefix);
    return registry.OpenKeyReadOnly(EntryKey(kind), valueName) && registry.ValueExists(valueName);
}

enum class TStepsEnd { Deleted, ScriptNotDeleted, PlannerBeforeWrite, PlannerAfterWrite };

// The steps after the busy state began; every change goes through fileSystem (the journal,
// when there is one).
TStepsEnd RunSteps(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts, TAssetLists& lists,
    const std::function<bool()>& plannerRuns)
{
    const std::string& agencyDir = request.AgencyDir;
    window.ShowStatus(texts.SearchingScripts);
    const TScanResult scanResult = ScanScripts(
        fileSystem, request.ImportDir, request.BlockName, lists, [&window] { window.ProcessMessages(); });
    window.ShowStatus(texts.DeletingScript);

    if (scanResult == TScanResult::ScriptNotDeleted)
        return TStepsEnd::ScriptNotDeleted;

    const std::string jpgDir = agencyDir + "JPG\\";
    const std::string bmpDir = agencyDir + "BMP\\";
    if (!lists.Jpegs.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, jpgDir, lists.Jpegs.Distinct());
    }
    if (!lists.Bmps.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, bmpDir, lists.Bmps.Distinct());
    }
    if (!lists.Previews.empty()) {
        window.ShowStatus(texts.DeletingPreview);
        DeleteFilesInTree(fileSystem, jpgDir, Platform::WithSuffix(lists.Previews, ".jpg"));
        DeleteFilesInTree(fileSystem, bmpDir, Platform::WithSuffix(lists.Previews, ".bmp"));
    }
    if (!lists.Surfaces.empty()) {
        window.ShowStatus(texts.DeletingSurface);
        // Each name once: a block may list one millions of times.
        DeleteSurfaceFiles(fileSystem, agencyDir, lists.Surfaces.Distinct());
    }

    window.ShowStatus(texts.DeletingRegistry);
    const Platform::TValueRemoval entry = DeleteEntry(fileSystem, request.Kind, request.ValueName);
    // The planner started during the run: Wine would write the entry back.
    if (entry == Platform::TValueRemoval::HostRunning)
        return TStepsEnd::PlannerBeforeWrite;
    // The server may have started between the registry's own check and the rename, and
    // then read the hive in either version.
    if (entry == Platform::TValueRemoval::Removed && plannerRuns())
        return TStepsEnd::PlannerAfterWrite;
    // A value that stays (an ambiguous name, a hive we must not write) would come back with
    // the reload while its files are gone.
    if (entry == Platform::TValueRemoval::NotThere
        && ValueStays(fileSystem.Prefix(), request.Kind, request.ValueName))
        throw ERunFailure("HKEY_CURRENT_USER\\" + std::string(EntryKey(request.Kind)) + "\\"
            + request.ValueName + ": the registry entry cannot be deleted");
    return TStepsEnd::Deleted;
}

// Looks ahead, before anything changes, at what would stop the run halfway: the hive and
// the script files must fit the file-size limit and the free room of their folders, the
// bundle must take the script files' originals.
void CheckRoom(const Platform::TFileSystem& fileSystem, const TDeleteRequest& request)
{
    Platform::CheckHiveWritable(fileSystem.Prefix());
    const auto hive = fileSystem.Prefix().UserHive();
    if (const auto size = Platform::HostFileSize(hive))
        Platform::CheckRoomToWrite(hive.parent_path(), *size, hive.string());
    std::uint64_t total = 0;
    Platform::TDirEnumeration scripts = fileSystem.Enumerate(request.ImportDir, "*.uni");
    Platform::TSearchRec rec;
    while (scripts.Next(rec)) {
        if (rec.Directory || rec.Name.find('{') == std::string::npos)
            continue;
        if (const auto size = Platform::HostFileSize(rec.HostPath)) {
            Platform::CheckRoomToWrite(rec.HostPath.parent_path(), *size, request.ImportDir + rec.Name);
            total += *size;
        }
    }
    if (!request.BundleRoot.empty()) {
        std::filesystem::path existing = request.BundleRoot;
        while (!existing.empty() && existing != existing.parent_path()
            && !Platform::HostFileExists(existing, Platform::TExistence::Entry))
            existing = existing.parent_path();
        Platform::CheckRoomToWrite(existing, total, request.BundleRoot.string());
    }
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
    std::string shown
        = request.NameInQuestion.empty() ? "\"" + request.DisplayText + "\"" : request.NameInQuestion;
    std::replace(shown.begin(), shown.end(), '|', '\xa6');
    std::string question = texts.Question + "|<b>" + shown;
    TBusyPlanning busy(window);
    try {
        TPlanRecorder recorder(fileSystem);
        question += "|"
            + texts.PlanSummary(PlanDeletion(recorder, request, [&window] { window.ProcessMessages(); }));
    } catch (const std::exception&) {
    }
    return question;
}

} // namespace

TDeleteOutcome RunDeleteWorkflow(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts, const std::function<bool()>& plannerRunning,
    TDeleteReport* report)
{
    TDeleteReport unused;
    TDeleteReport& told = report ? *report : unused;
    const auto plannerRuns = [&] {
        return plannerRunning ? plannerRunning() : Platform::WineServerRunning(fileSystem.Prefix());
    };
    // Asked before the question so that the user is not asked in vain, and again after it:
    // the planner may have been started while the question was open.
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }
    if (window.AskQuestion(QuestionText(window, fileSystem, request, texts)) != TAnswer::Ja)
        return TDeleteOutcome::Declined;

    // A failure before anything changed: said so, nothing to put back.
    const auto failedBeforeChange = [&](const std::exception& error) {
        told.Failure = error.what();
        window.ShowMessage(Fill(texts.Failed, told.Failure));
        return TDeleteOutcome::Failed;
    };

    // From here to the end of the run no other Zorvik changes the prefix: the scan below
    // sees the prefix as the run leaves it.
    Platform::TExclusiveFileLock lock;
    if (!request.BundleRoot.empty()) {
        try {
            lock = LockPrefix(request.BundleRoot, fileSystem.Prefix().Root(), request.LockWaitMs,
                [&window] { window.ProcessMessages(); });
        } catch (const std::exception& error) {
            return failedBeforeChange(error);
        }
        if (!lock.Held()) {
            window.ShowMessage(texts.OtherRunning);
            return TDeleteOutcome::OtherRunning;
        }
    }
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }

    // The restore bundle exists before anything changes; every change then goes through
    // the journal, which saves what the change takes away first.
    std::optional<TRestoreJournal> journal;
    try {
        if (!request.BundleRoot.empty())
            SettleUndoneRunsLocked(request.BundleRoot, fileSystem.Prefix().Root());
        // What would only be found after the script files and pictures are gone.
        CheckRoom(fileSystem, request);
        CheckBundleRoom(fileSystem, request);
        if (!request.BundleRoot.empty()) {
            TBundleManifest head;
            head.Prefix = fileSystem.Prefix().Root();
            head.Kind = request.Kind;
            head.ValueName = request.ValueName;
            head.DisplayText = request.DisplayText;
            head.BlockName = request.BlockName;
            journal.emplace(fileSystem, request.BundleRoot, std::move(head));
        }
    } catch (const std::exception& error) {
        if (!journal && request.BundleRoot.empty())
            throw;
        return failedBeforeChange(error);
    }
    const Platform::TFileSystem& journalled
        = journal ? static_cast<const Platform::TFileSystem&>(*journal) : fileSystem;
    const TKeptFiles changes(journalled);

    TBusyRun run(window);
    // Whatever the message, the run ends with "Fehler" after it.
    const auto fail = [&](const std::string& message) {
        window.ShowMessage(message);
        window.ShowStatus(texts.Error);
    };
    TStepsEnd end = TStepsEnd::Deleted;
    try {
        end = RunSteps(window, changes, request, texts, run.Lists, plannerRuns);
        told.Kept = changes.Kept;
    } catch (const std::exception& error) {
        // Without a bundle there is nothing to undo from: the failure passes on as it is.
        if (!journal)
            throw;
        told.Failure = error.what();
        told.NotPutBack = UndoAfterFailure(*journal, request);
        fail(told.NotPutBack.empty() ? Fill(texts.Failed, told.Failure)
                                     : Fill(texts.NotUndone, told.Failure, Join(told.NotPutBack)));
        return TDeleteOutcome::Failed;
    }

    switch (end) {
    case TStepsEnd::ScriptNotDeleted:
        // What the scan had rewritten goes back as well: the item stays whole.
        if (journal)
            told.NotPutBack = UndoAfterFailure(*journal, request);
        fail(told.NotPutBack.empty() ? texts.NotDeleted
                                     : Fill(texts.NotUndone, texts.NotDeleted, Join(told.NotPutBack)));
        return TDeleteOutcome::ScriptNotDeleted;
    case TStepsEnd::PlannerBeforeWrite:
    case TStepsEnd::PlannerAfterWrite:
        if (journal)
            told.NotPutBack = UndoAfterPlanner(*journal, end == TStepsEnd::PlannerAfterWrite, request);
        told.Failure = texts.PlannerRunning;
        fail(told.NotPutBack.empty() ? texts.PlannerRunning
                                     : Fill(texts.NotUndone, texts.PlannerRunning, Join(told.NotPutBack)));
        return TDeleteOutcome::PlannerStarted;
    case TStepsEnd::Deleted:
        break;
    }
    if (journal) {
        journal->Finish(TBundleState::Complete);
        PruneBundles(request.BundleRoot, fileSystem.Prefix().Root(), journal->BundleDir());
    }
    window.ReloadList();
    window.ShowStatus(texts.Done);
    return TDeleteOutcome::Deleted;
}

} // namespace Removal
