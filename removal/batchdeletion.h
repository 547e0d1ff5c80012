// SPDX-License-Identifier: MIT
#pragma once

// Deleting several items in one go (zorvik-cli's delete; a window that deletes a
// selection): one question for all of them, then one delete run per item in order. The
// batch stops when the planner starts, and an entry the reload lists again counts as kept.

#include "deleteworkflow.h"
#include "ideletewindow.h"
#include "wineprefix.h"

#include <functional>
#include <string>
#include <vector>

namespace Removal {

// One item's run in a batch.
struct TBatchRun {
    TDeleteRequest Request;
    TDeleteOutcome Outcome = TDeleteOutcome::Failed;
    TDeleteReport Report;
    // The run went through, but the item's entry is listed again after the reload: the
    // item stays.
    bool EntryKept = false;
    // The run raised past the workflow's own undo (Report.Failure says what).
    bool Raised = false;

    bool Deleted() const { return Outcome == TDeleteOutcome::Deleted && !EntryKept; }
};

struct TBatchResult {
    // The planner ran before the question: nothing was asked and nothing run.
    bool PlannerRunning = false;
    // The question was declined: nothing run.
    bool Declined = false;
    // The planner was running or started during a run: the items after it were not run
    // (Wine would undo whatever came next).
    bool PlannerStarted = false;
    // The items run, in order.
    std::vector<TBatchRun> Runs;

    // Every item was run and deleted.
    bool AllDeleted(std::size_t items) const;
};

// What a front end gives the batch.
struct TBatchSteps {
    // Stands in for Platform::WineServerRunning when given.
    std::function<bool()> PlannerRunning;
    // The one question for all requests; true goes on. When empty the caller has
    // confirmed otherwise (zorvik-cli's --yes) and nothing is asked.
    std::function<bool(const std::vector<TDeleteRequest>&)> Confirm;
    // Runs one request's delete workflow in the front end's window (its question is
    // answered already: see TConfirmedWindow) and fills the report.
    std::function<TDeleteOutcome(const TDeleteRequest&, TDeleteReport&)> Run;
    // Whether the request's entry is listed after the run's reload.
    std::function<bool(const TDeleteRequest&)> Listed;
    // Called after each run, before the next one starts.
    std::function<void(const TBatchRun&)> Finished;
};

// Deletes the requests, items of prefix, in order with steps. Nothing is asked or run
// while the planner runs for the prefix. An exception a run raises ends that item as
// Failed (Raised set) and the batch goes on with the next one.
TBatchResult DeleteBatch(const Platform::TWinePrefix& prefix, const std::vector<TDeleteRequest>& requests,
    const TBatchSteps& steps);

// A window whose question the batch has asked already: every call goes to window, and
// AskQuestion answers TAnswer::Ja without showing anything.
class TConfirmedWindow final : public TForwardingWindow<> {
public:
    using TForwardingWindow::TForwardingWindow;

    TAnswer AskQuestion(const std::string&) override { return TAnswer::Ja; }
};

} // namespace Removal
