// SPDX-License-Identifier: MIT
#include "deletecommand.h"

#include "consolewindow.h"
#include "exitcodes.h"
#include "output.h"
#include "plancommand.h"

#include "batchdeletion.h"
#include "clitexts.h"
#include "deleterequest.h"
#include "deletetexts.h"
#include "deleteworkflow.h"
#include "texts.h"
#include "textutil.h"

#include <cstdio>
#include <optional>

namespace Cli {

namespace {

using Texts::Txt;

// The window's texts; the question was asked before the runs, below every item's plan,
// so a run need not plan again.
Removal::TDeleteTexts DeleteTexts(TKind kind)
{
    Removal::TDeleteTexts texts = Removal::DeleteTexts(kind == TKind::Furniture);
    texts.PlanSummary = {};
    return texts;
}

// A new outcome needs its own case here: whatever leaves the switch, as Deleted does by its break,
// is reported as "deleted". The names go out unchanged in both the JSON and the tab-separated
// lines, so scripts may depend on them.
const char* OutcomeName(Removal::TDeleteOutcome outcome)
{
    switch (outcome) {
    case Removal::TDeleteOutcome::PlannerRunning:
        return "planner-running";
    case Removal::TDeleteOutcome::Declined:
        return "declined";
    case Removal::TDeleteOutcome::ScriptNotDeleted:
        return "script-not-deleted";
    case Removal::TDeleteOutcome::PlannerStarted:
        return "planner-started";
    case Removal::TDeleteOutcome::OtherRunning:
        return "other-zorvik-running";
    case Removal::TDeleteOutcome::Failed:
        return "failed";
    case Removal::TDeleteOutcome::Deleted:
        break;
    }
    return "deleted";
}

// Works on its own copy, trimmed and lower-cased, so " Ja" counts as "ja". Anything not listed is
// a no, an empty line included.
bool IsYes(std::string answer)
{
    answer = Platform::LowerAscii(Platform::Trim(answer));
    return answer == "j" || answer == "ja" || answer == "y" || answer == "yes";
}

// The one question for the whole command, below each item and what its deletion will
// change and delete; true when answered yes.
bool Confirm(const TInstallation& installation, const std::vector<TListedItem>& items, TReporter& reporter)
{
    // plans[i] is shown below items[i] further down, so there has to be one plan per item, in the
    // order of items.
    const std::vector<Removal::TDeletionPlan> plans = PlanItems(installation, items);
    std::string question;
    if (items.size() == 1) {
        question = Txt(items.front().Kind == TKind::Furniture ? Texts::TxtAskDeleteFurniture
                                                              : Texts::TxtAskDeleteGadget);
    } else {
        // The translated text itself is the format string, so in every language it must hold
        // exactly one conversion, for an int. A text longer than 255 characters is cut, not
        // overrun.
        char text[256];
        std::snprintf(
            text, sizeof text, Txt(Texts::TxtAskDeleteItems).c_str(), static_cast<int>(items.size()));
        question = text;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        reporter.Err() << "  " << ItemLine(items[i]) << "\n    " << Shown(Removal::PlanSummary(plans[i]))
                       << '\n';
    // The prompt ends without a line break, so it is flushed by hand before the read waits for the
    // answer.
    reporter.Err() << Shown(question) << ' ' << Shown(Txt(Texts::TxtAnswerHint)) << ' ' << std::flush;
    // Nothing comes back when the input ends without a line. That counts as a no, and the line
    // break the user did not type is added so that later output starts on a new line.
    const std::optional<std::string> answer = reporter.Console().ReadLine();
    if (!answer)
        reporter.Err() << '\n';
    return answer && IsYes(*answer);
}

} // namespace

// Fills in the steps that DeleteBatch calls back and then turns its result into an exit code. The
// steps capture locals by reference (refused, results), so these have to live until DeleteBatch
// has returned.
int DeleteCommand(
    TInstallation& installation, const std::vector<TListedItem>& items, bool yes, TReporter& reporter)
{
    // Copied before the first run: each reload releases the items.
    std::vector<Removal::TDeleteRequest> requests;
    for (const TListedItem& item : items)
        requests.push_back(Removal::DeleteRequestFor(
            item.Kind, *item.Item, installation.AgencyDir(), installation.ImportDir()));

    Removal::TBatchSteps steps;
    // Confirm can only answer true or false, so the exit code of a refusal for want of a terminal
    // travels out through this variable. It is set only after Fail has reported the reason.
    std::optional<int> refused;
    if (!yes)
        steps.Confirm = [&](const std::vector<Removal::TDeleteRequest>&) {
            if (!reporter.Console().Interactive) {
                refused = reporter.Fail(kExitUsage, Texts::Txt(Texts::TxtCliNotTerminal));
                return false;
            }
            // The items are still valid here, since the question comes before the first run and so
            // before a reload can release what they point to.
            return Confirm(installation, items, reporter);
        };
    steps.Run = [&](const Removal::TDeleteRequest& request, Removal::TDeleteReport& report) {
        reporter.Err() << KindName(request.Kind) << '\t' << Shown(request.ValueName) << "\t\""
                       << Shown(request.DisplayText) << "\"\n";
        // This window's AskQuestion answers Ja without asking, so the workflow can run its usual
        // course and the user still sees just the one question of the whole batch.
        TConsoleWindow window(reporter, installation, request.Kind);
        return Removal::RunDeleteWorkflow(
            window, installation.FileSystem(), request, DeleteTexts(request.Kind), {}, &report);
    };
    // Searches the list as it stands after the latest reload, by kind and value name together: a
    // furniture item and a gadget may share a name, and the one still listed must not stand in for
    // the other. Pointers from before the run could not be compared.
    steps.Listed = [&](const Removal::TDeleteRequest& request) {
        for (const TListedItem& item : installation.Items())
            if (item.Kind == request.Kind && item.Item->ValueName() == request.ValueName)
                return true;
        return false;
    };
    TJson results = TJson::array();
    // Reports one item as soon as its run is over. Text lines are printed at once; JSON lines are
    // collected, because the output has to be one document.
    steps.Finished = [&](const Removal::TBatchRun& run) {
        const Removal::TDeleteRequest& deletion = run.Request;
        const Removal::TDeleteReport& report = run.Report;
        // Past the workflow's own undo (the window's steps raising): still one line.
        if (run.Raised)
            reporter.Message(report.Failure);
        // A kept entry outweighs the outcome: even a run that ended as Deleted is reported as
        // "entry-kept".
        const char* result = run.EntryKept ? "entry-kept" : OutcomeName(run.Outcome);
        // The reason an error stopped the item, on its line.
        std::string reason = report.Failure;
        // Joins the failure and each file not put back with "; ". A failure F and two files give
        // "F; a; b" (a and b being the filled texts); without a failure it starts at "a".
        for (const std::string& left : report.NotPutBack)
            reason += (reason.empty() ? "" : "; ") + Texts::Fill(Texts::TxtCliNotPutBack, { left });
        if (reporter.Json()) {
            TJson kept = TJson::array();
            for (const std::string& file : report.Kept)
                kept.push_back(JsonText(file));
            TJson line { { "kind", KindName(deletion.Kind) }, { "valueName", JsonText(deletion.ValueName) },
                { "displayText", JsonText(deletion.DisplayText) }, { "result", result }, { "kept", kept } };
            // The "reason" key is left out when there is none, while "kept" is present even when
            // empty.
            if (!reason.empty())
                line["reason"] = JsonText(reason);
            results.push_back(std::move(line));
        } else {
            reporter.Out() << result << '\t' << KindName(deletion.Kind) << '\t' << Shown(deletion.ValueName);
            if (!reason.empty())
                reporter.Out() << '\t' << Shown(reason);
            reporter.Out() << '\n';
            // A file the deletion meant to remove that stayed (its removal refused).
            for (const std::string& file : report.Kept)
                reporter.Out() << "kept\t" << KindName(deletion.Kind) << '\t' << Shown(deletion.ValueName)
                               << '\t' << Shown(file) << '\n';
        }
    };

    const Removal::TBatchResult batch = Removal::DeleteBatch(installation.Prefix(), requests, steps);
    if (batch.PlannerRunning)
        return reporter.Fail(kExitPlannerRunning, Txt(Texts::TxtHostRunning));
    // Comes before the test for Declined, because the refused question also returned false:
    // otherwise a usage error would end as a declined deletion with another exit code.
    if (refused)
        return *refused;
    if (batch.Declined) {
        if (reporter.Json())
            reporter.Document(TJson { { "deleted", TJson::array() }, { "declined", true } });
        return kExitNotDone;
    }
    if (reporter.Json())
        reporter.Document(TJson { { "deleted", results }, { "declined", false } });
    // Tested after the document is written, so the items finished before the planner started are
    // still reported.
    if (batch.PlannerStarted)
        return kExitPlannerRunning;
    // The number of items asked for goes in, so a batch that stopped after two of three items does
    // not pass for a complete one.
    return batch.AllDeleted(requests.size()) ? kExitDone : kExitNotDone;
}

} // namespace Cli
