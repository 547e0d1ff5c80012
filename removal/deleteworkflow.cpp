#include "deleteworkflow.h"

#include "assetdeletion.h"
#include "entrydeletion.h"
#include "registry.h"
#include "scriptscan.h"
#include "wineserverprobe.h"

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

std::vector<std::string> WithSuffix(const std::vector<std::string>& names, std::string_view suffix)
{
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto& name : names)
        result.push_back(name + std::string(suffix));
    return result;
}

} // namespace

TDeleteOutcome RunDeleteWorkflow(IDeleteWindow& window, const Platform::TFileSystem& fileSystem,
    const TDeleteRequest& request, const TDeleteTexts& texts, const std::function<bool()>& plannerRunning)
{
    // Copies: the reload below releases the item the request was taken from.
    const std::string blockName = request.BlockName;
    const std::string valueName = request.ValueName;
    const std::string agencyDir = request.AgencyDir;
    const std::string importDir = request.ImportDir;

    const auto plannerRuns = [&] {
        return plannerRunning ? plannerRunning() : Platform::WineServerRunning(fileSystem.Prefix());
    };
    // Asked before the question so that the user is not asked in vain, and again after it:
    // the planner may have been started while the question was open.
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }
    if (window.AskQuestion(texts.Question) != 0)
        return TDeleteOutcome::Declined;
    if (plannerRuns()) {
        window.ShowMessage(texts.PlannerRunning);
        return TDeleteOutcome::PlannerRunning;
    }
    // A hive that cannot be written would otherwise be found only after the script files
    // and pictures are gone.
    Platform::CheckHiveWritable(fileSystem.Prefix());

    TBusyRun run(window);

    window.ShowStatus(texts.SearchingScripts);
    const TScanResult scanResult
        = ScanScripts(fileSystem, importDir, blockName, run.Lists, [&window] { window.ProcessMessages(); });
    window.ShowStatus(texts.DeletingScript);

    if (scanResult == TScanResult::ScriptNotDeleted) {
        window.ShowMessage(texts.NotDeleted);
        window.ShowStatus(texts.Error);
        return TDeleteOutcome::ScriptNotDeleted;
    }

    const std::string jpgDir = agencyDir + "JPG\\";
    const std::string bmpDir = agencyDir + "BMP\\";
    if (!run.Lists.Jpegs.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, jpgDir, run.Lists.Jpegs);
    }
    if (!run.Lists.Bmps.empty()) {
        window.ShowStatus(texts.DeletingTextures);
        DeleteFilesInTree(fileSystem, bmpDir, run.Lists.Bmps);
    }
    if (!run.Lists.Previews.empty()) {
        window.ShowStatus(texts.DeletingPreview);
        DeleteFilesInTree(fileSystem, jpgDir, WithSuffix(run.Lists.Previews, ".jpg"));
        DeleteFilesInTree(fileSystem, bmpDir, WithSuffix(run.Lists.Previews, ".bmp"));
    }
    if (!run.Lists.Surfaces.empty()) {
        window.ShowStatus(texts.DeletingSurface);
        for (const auto& name : run.Lists.Surfaces)
            DeleteSurfaceFile(fileSystem, agencyDir, name);
    }

    window.ShowStatus(texts.DeletingRegistry);
    const Platform::TValueRemoval entry = request.Kind == TItemKind::Furniture
        ? DeleteFurnitureEntry(fileSystem, valueName)
        : DeleteGadgetEntry(fileSystem, valueName);
    // The planner started during the run: Wine would write the entry back, so the run must
    // not end as if it had gone. Any other reason the entry stays is passed over.
    if (entry == Platform::TValueRemoval::HostRunning) {
        window.ShowMessage(texts.PlannerRunning);
        window.ShowStatus(texts.Error);
        return TDeleteOutcome::PlannerStarted;
    }

    window.ReloadList();
    window.ShowStatus(texts.Done);
    return TDeleteOutcome::Deleted;
}

} // namespace Removal
