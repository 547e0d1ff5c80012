// SPDX-License-Identifier: MIT
#include "deletetexts.h"

#include "deletionsummary.h"
#include "texts.h"

namespace Removal {

using namespace Texts;

// Words a deletion plan by way of its counts, and gathers the workflow's texts into one record.
// The two meet in that record, which carries the summary function for the workflow to call while
// it builds the question.
std::string PlanSummary(const TDeletionPlan& plan)
{
    TDeletionCounts counts;
    counts.ScriptsChanged = plan.ScriptsChanged();
    counts.ScriptsDeleted = plan.ScriptsDeleted();
    // A run that stops after the scan deletes no picture or surface file.
    if (!plan.StopsAfterScan) {
        counts.Textures = plan.FilesOf(TPlannedAssetKind::Texture);
        counts.Previews = plan.FilesOf(TPlannedAssetKind::Preview);
        counts.Surfaces = plan.FilesOf(TPlannedAssetKind::Surface);
    }
    return DeletionSummary(counts);
}

TDeleteTexts DeleteTexts(bool furniture)
{
    TDeleteTexts texts;
    texts.Question = Txt(furniture ? TxtAskDeleteFurniture : TxtAskDeleteGadget);
    texts.NotDeleted = Txt(furniture ? TxtFurnitureNotDeleted : TxtGadgetNotDeleted);
    texts.PlannerRunning = Txt(TxtHostRunning);
    texts.OtherRunning = Txt(TxtOtherZorvikRunning);
    // The workflow puts the failure in place of the first "%s"; NotUndone takes a second one for
    // the lines that could not be put back, so their order matters.
    texts.Failed = Txt(TxtDeletionFailed);
    texts.NotUndone = Txt(TxtDeletionNotUndone);
    texts.SearchingScripts = Txt(TxtSearchingScripts);
    texts.DeletingScript = Txt(TxtDeletingScript);
    texts.DeletingTextures = Txt(TxtDeletingTextures);
    texts.DeletingPreview = Txt(TxtDeletingPreview);
    texts.DeletingSurface = Txt(TxtDeletingSurface);
    texts.DeletingRegistry = Txt(TxtDeletingRegistry);
    texts.Done = Txt(TxtDone);
    texts.Error = Txt(TxtError);
    // Stored as a function, since the plan is made later; without it the question would not name
    // the item either.
    texts.PlanSummary = PlanSummary;
    return texts;
}

} // namespace Removal
