// SPDX-License-Identifier: MIT
#include "batchdeletion.h"

#include "wineserverprobe.h"

#include <exception>

namespace Removal {

// Runs a batch strictly in order: planner check, one question, then a delete run per request, each
// recorded before the next starts. The verdict on the whole batch compares the number of recorded
// runs with the number of items, so a batch cut short at the second of three items holds two runs
// and fails.
bool TBatchResult::AllDeleted(std::size_t items) const
{
    if (PlannerRunning || Declined || Runs.size() != items)
        return false;
    for (const TBatchRun& run : Runs)
        if (!run.Deleted())
            return false;
    return true;
}

TBatchResult DeleteBatch(const Platform::TWinePrefix& prefix, const std::vector<TDeleteRequest>& requests,
    const TBatchSteps& steps)
{
    TBatchResult result;
    if (steps.PlannerRunning ? steps.PlannerRunning() : Platform::WineServerRunning(prefix)) {
        result.PlannerRunning = true;
        return result;
    }
    if (steps.Confirm && !steps.Confirm(requests)) {
        result.Declined = true;
        return result;
    }
    for (const TDeleteRequest& request : requests) {
        TBatchRun run;
        run.Request = request;
        try {
            // The report is filled in place, so what the run noted before raising stays in it;
            // only Failure is overwritten.
            run.Outcome = steps.Run(request, run.Report);
        } catch (const std::exception& error) {
            run.Outcome = TDeleteOutcome::Failed;
            run.Report.Failure = error.what();
            run.Raised = true;
        }
        // Set before the run is recorded, so that Finished already sees a kept entry.
        run.EntryKept = run.Outcome == TDeleteOutcome::Deleted && steps.Listed && steps.Listed(request);
        result.Runs.push_back(run);
        if (steps.Finished)
            steps.Finished(result.Runs.back());
        // Wine would undo whatever comes next.
        if (run.Outcome == TDeleteOutcome::PlannerRunning || run.Outcome == TDeleteOutcome::PlannerStarted) {
            result.PlannerStarted = true;
            break;
        }
    }
    return result;
}

} // namespace Removal
