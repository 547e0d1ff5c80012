// SPDX-License-Identifier: MIT
#include "batchdeletion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Removal {
namespace {

using O = TDeleteOutcome;

// Runs DeleteBatch with stub steps in place of a window and a real deletion, so that its own rules
// show: when it asks, the order of the runs, where it stops and what it records of each run.
// Requests numbers the items, a table row scripts what the steps answer, and the steps note what
// was asked, run and finished. The size of the shared list ran tells which run is going on, so Run
// has to add its name before Listed and Finished look at that list.
std::vector<TDeleteRequest> Requests(int count)
{
    std::vector<TDeleteRequest> requests;
    for (int i = 0; i < count; ++i) {
        TDeleteRequest request;
        request.ValueName = "Item" + std::to_string(i);
        requests.push_back(request);
    }
    return requests;
}

struct TBatchCase {
    const char* Name;
    bool PlannerAtStart;
    bool Confirmed;
    std::vector<O> Outcomes; // a run per item, in order; Failed with a "raise" name throws
    std::vector<bool> ListedAfter; // the entry is listed after that run's reload
    // True makes that run throw before its entry in Outcomes is looked at.
    std::vector<bool> Raises;
    // Expected:
    std::size_t Runs;
    bool PlannerRunning;
    bool Declined;
    // Set when a run itself met the planner, whether it returned PlannerStarted or PlannerRunning;
    // the field PlannerRunning is for a planner found before the question.
    bool PlannerStarted;
    // One entry for each run that took place, not for each request: { true, false } when the
    // second of three runs stops the batch.
    std::vector<bool> Deleted;
    bool AllDeleted;
};

class BatchDeletionTest : public ::testing::TestWithParam<TBatchCase> { };

TEST_P(BatchDeletionTest, AsksOnceRunsInOrderAndStopsWhereTheRulesSay)
{
    const TBatchCase& c = GetParam();
    const std::vector<TDeleteRequest> requests = Requests(3);
    int questions = 0;
    std::vector<std::string> ran;
    std::vector<std::string> finished;
    TBatchSteps steps;
    steps.PlannerRunning = [&] { return c.PlannerAtStart; };
    steps.Confirm = [&](const std::vector<TDeleteRequest>& asked) {
        ++questions;
        EXPECT_EQ(asked.size(), requests.size()) << "one question for all items";
        return c.Confirmed;
    };
    steps.Run = [&](const TDeleteRequest& request, TDeleteReport& report) {
        const std::size_t i = ran.size();
        ran.push_back(request.ValueName);
        if (c.Raises.at(i))
            throw std::runtime_error("C:\\x.uni: raised");
        if (c.Outcomes.at(i) == O::Failed)
            report.Failure = "failed";
        return c.Outcomes.at(i);
    };
    // Run has already added its name, so the current run is at ran.size() - 1 here, while Run
    // itself used ran.size().
    steps.Listed = [&](const TDeleteRequest&) { return c.ListedAfter.at(ran.size() - 1); };
    steps.Finished = [&](const TBatchRun& run) {
        EXPECT_EQ(run.Request.ValueName, ran.back()) << "each run is reported before the next starts";
        finished.push_back(run.Request.ValueName);
    };

    const TBatchResult result = DeleteBatch(Platform::TWinePrefix("/nonexistent"), requests, steps);

    EXPECT_EQ(questions, c.PlannerAtStart ? 0 : 1);
    EXPECT_EQ(result.PlannerRunning, c.PlannerRunning);
    EXPECT_EQ(result.Declined, c.Declined);
    EXPECT_EQ(result.PlannerStarted, c.PlannerStarted);
    // Fatal, because the loop below indexes result.Runs up to c.Runs.
    ASSERT_EQ(result.Runs.size(), c.Runs);
    EXPECT_EQ(finished, ran);
    for (std::size_t i = 0; i < c.Runs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.Runs[i].Request.ValueName, requests[i].ValueName);
        // An outcome of Deleted is not enough: a run whose entry is still listed after the reload
        // counts as not deleted.
        EXPECT_EQ(result.Runs[i].Deleted(), c.Deleted.at(i));
        EXPECT_EQ(result.Runs[i].Raised, c.Raises.at(i));
        if (c.Raises.at(i)) {
            EXPECT_EQ(result.Runs[i].Outcome, O::Failed);
            EXPECT_EQ(result.Runs[i].Report.Failure, "C:\\x.uni: raised");
        }
    }
    // The number of requests is passed in because the runs alone cannot tell: a batch with no runs
    // holds no failed one, yet it must not count as all deleted.
    EXPECT_EQ(result.AllDeleted(requests.size()), c.AllDeleted);
}

const std::vector<bool> kNone { false, false, false };

INSTANTIATE_TEST_SUITE_P(Cases, BatchDeletionTest,
    ::testing::Values(TBatchCase { "AllDeleted", false, true, { O::Deleted, O::Deleted, O::Deleted }, kNone,
                          kNone, 3, false, false, false, { true, true, true }, true },
        TBatchCase { "PlannerRunningAtTheStartAsksNothing", true, true, {}, kNone, kNone, 0, true, false,
            false, {}, false },
        TBatchCase {
            "DeclinedRunsNothing", false, false, {}, kNone, kNone, 0, false, true, false, {}, false },
        TBatchCase { "PlannerStartedStopsTheBatch", false, true,
            { O::Deleted, O::PlannerStarted, O::Deleted }, kNone, kNone, 2, false, false, true,
            { true, false }, false },
        TBatchCase { "PlannerRunningBeforeARunStopsTheBatch", false, true,
            { O::PlannerRunning, O::Deleted, O::Deleted }, kNone, kNone, 1, false, false, true, { false },
            false },
        TBatchCase { "AnEntryThatCameBackIsKept", false, true, { O::Deleted, O::Deleted, O::Deleted },
            { false, true, false }, kNone, 3, false, false, false, { true, false, true }, false },
        TBatchCase { "AFailureOrARaiseEndsOnlyItsItem", false, true, { O::Failed, O::Failed, O::Deleted },
            kNone, { false, true, false }, 3, false, false, false, { false, false, true }, false }),
    [](const auto& info) { return std::string(info.param.Name); });

// Confirm, Listed and Finished stay unset, so the batch has to do without them: no Confirm counts
// as a yes, and no Listed leaves a Deleted outcome standing.
TEST(BatchDeletion, WithoutAQuestionTheCallerHasConfirmed)
{
    TBatchSteps steps;
    steps.PlannerRunning = [] { return false; };
    int runs = 0;
    steps.Run = [&](const TDeleteRequest&, TDeleteReport&) {
        ++runs;
        return O::Deleted;
    };
    const TBatchResult result = DeleteBatch(Platform::TWinePrefix("/nonexistent"), Requests(2), steps);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(result.AllDeleted(2));
}

} // namespace
} // namespace Removal
