// SPDX-License-Identifier: MIT
#include "deletecommand.h"

#include "consolewindow.h"
#include "exitcodes.h"
#include "output.h"
#include "plancommand.h"

#include "clitexts.h"
#include "deletetexts.h"
#include "deleteworkflow.h"
#include "restorebundle.h"
#include "texts.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <cstdio>
#include <exception>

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

// What one run needs, copied before the first run: each reload releases the items.
struct TDeletion {
    TKind Kind;
    std::string ValueName;
    std::string BlockName;
    std::string DisplayText;
};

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

bool IsYes(std::string answer)
{
    answer = Platform::LowerAscii(Platform::Trim(answer));
    return answer == "j" || answer == "ja" || answer == "y" || answer == "yes";
}

// The one question for the whole command, below each item and what its deletion will
// change and delete; true when answered yes.
bool Confirm(const TInstallation& installation, const std::vector<TListedItem>& items, TReporter& reporter)
{
    const std::vector<Removal::TDeletionPlan> plans = PlanItems(installation, items);
    std::string question;
    if (items.size() == 1) {
        question = Txt(items.front().Kind == TKind::Furniture ? Texts::TxtAskDeleteFurniture
                                                              : Texts::TxtAskDeleteGadget);
    } else {
        char text[256];
        std::snprintf(
            text, sizeof text, Txt(Texts::TxtAskDeleteItems).c_str(), static_cast<int>(items.size()));
        question = text;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        reporter.Err() << "  " << ItemLine(items[i]) << "\n    " << Shown(Removal::PlanSummary(plans[i]))
                       << '\n';
    reporter.Err() << Shown(question) << ' ' << Shown(Txt(Texts::TxtAnswerHint)) << ' ' << std::flush;
    const std::optional<std::string> answer = reporter.Console().ReadLine();
    if (!answer)
        reporter.Err() << '\n';
    return answer && IsYes(*answer);
}

} // namespace

int DeleteCommand(
    TInstallation& installation, const std::vector<TListedItem>& items, bool yes, TReporter& reporter)
{
    if (Platform::WineServerRunning(installation.Prefix()))
        return reporter.Fail(kExitPlannerRunning, Txt(Texts::TxtHostRunning));
    if (!yes) {
        if (!reporter.Console().Interactive)
            return reporter.Fail(kExitUsage, Texts::Txt(Texts::TxtCliNotTerminal));
        if (!Confirm(installation, items, reporter)) {
            if (reporter.Json())
                reporter.Document(TJson { { "deleted", TJson::array() }, { "declined", true } });
            return kExitNotDone;
        }
    }

    std::vector<TDeletion> deletions;
    for (const TListedItem& item : items)
        deletions.push_back(
            { item.Kind, item.Item->ValueName, item.Item->BlockName, item.Item->DisplayText });

    bool allDeleted = true;
    bool plannerStarted = false;
    TJson results = TJson::array();
    for (const TDeletion& deletion : deletions) {
        reporter.Err() << KindName(deletion.Kind) << '\t' << Shown(deletion.ValueName) << "\t\""
                       << Shown(deletion.DisplayText) << "\"\n";
        Removal::TDeleteRequest request;
        request.Kind = deletion.Kind;
        request.BlockName = deletion.BlockName;
        request.ValueName = deletion.ValueName;
        request.AgencyDir = installation.AgencyDir();
        request.ImportDir = installation.ImportDir();
        request.DisplayText = deletion.DisplayText;
        request.BundleRoot = Removal::DefaultBundleRoot();
        TConsoleWindow window(reporter, installation, deletion.Kind);
        Removal::TDeleteReport report;
        Removal::TDeleteOutcome outcome = Removal::TDeleteOutcome::Failed;
        try {
            outcome = Removal::RunDeleteWorkflow(
                window, installation.FileSystem(), request, DeleteTexts(deletion.Kind), {}, &report);
        } catch (const std::exception& error) {
            // Past the workflow's own undo (the window's steps raising): still one line.
            report.Failure = error.what();
            reporter.Message(error.what());
        }
        // An entry that could not be deleted comes back with the reload: the item stays.
        bool listed = false;
        for (const TListedItem& item : installation.Items())
            listed = listed || (item.Kind == deletion.Kind && item.Item->ValueName == deletion.ValueName);
        const bool deleted = outcome == Removal::TDeleteOutcome::Deleted && !listed;
        allDeleted = allDeleted && deleted;
        const char* result
            = deleted || outcome != Removal::TDeleteOutcome::Deleted ? OutcomeName(outcome) : "entry-kept";
        // The reason an error stopped the item, on its line.
        std::string reason = report.Failure;
        for (const std::string& left : report.NotPutBack)
            reason += (reason.empty() ? "" : "; ") + Texts::Fill(Texts::TxtCliNotPutBack, { left });
        if (reporter.Json()) {
            TJson kept = TJson::array();
            for (const std::string& file : report.Kept)
                kept.push_back(JsonText(file));
            TJson line { { "kind", KindName(deletion.Kind) }, { "valueName", JsonText(deletion.ValueName) },
                { "displayText", JsonText(deletion.DisplayText) }, { "result", result }, { "kept", kept } };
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
        // The planner was started meanwhile: Wine would undo whatever comes next.
        if (outcome == Removal::TDeleteOutcome::PlannerRunning
            || outcome == Removal::TDeleteOutcome::PlannerStarted) {
            plannerStarted = true;
            break;
        }
    }
    if (reporter.Json())
        reporter.Document(TJson { { "deleted", results }, { "declined", false } });
    if (plannerStarted)
        return kExitPlannerRunning;
    return allDeleted ? kExitDone : kExitNotDone;
}

} // namespace Cli
