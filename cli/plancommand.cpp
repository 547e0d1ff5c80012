// SPDX-License-Identifier: MIT
#include "plancommand.h"

#include "exitcodes.h"
#include "output.h"
#include "unifieddiff.h"

#include "deletetexts.h"
#include "texts.h"

namespace Cli {

namespace {

using Removal::TPlannedAssetKind;
using Removal::TPlannedScript;

// The words go into the JSON "kind" fields and the text lines alike, so both outputs change
// together. Surface leaves the switch by break, so the last return also serves a value outside the
// enumerators.
const char* AssetKindName(TPlannedAssetKind kind)
{
    switch (kind) {
    case TPlannedAssetKind::Texture:
        return "texture";
    case TPlannedAssetKind::Preview:
        return "preview";
    case TPlannedAssetKind::Surface:
        break;
    }
    return "surface";
}

const char* EntryResultName(Platform::TValueRemoval result)
{
    switch (result) {
    case Platform::TValueRemoval::Removed:
        return "removed";
    case Platform::TValueRemoval::HostRunning:
        return "planner-running";
    case Platform::TValueRemoval::NotThere:
        break;
    }
    return "not-there";
}

// The diff is UTF-8 text for reading: both sides are converted from CP1252 and their control
// characters escaped, with only TABs left as they are. It therefore differs from the script's own
// bytes wherever a line is not plain ASCII.
std::string ScriptDiff(const TPlannedScript& script)
{
    std::vector<std::string> oldLines;
    std::vector<std::string> newLines;
    for (std::size_t i = 0; i < script.OldLines.size(); ++i)
        oldLines.push_back(Shown(script.OldLines[i], true));
    // For a script to be deleted the new side stays empty, so every old line shows as removed and
    // the new file is named /dev/null.
    if (script.Action == TPlannedScript::TAction::Rewrite)
        for (std::size_t i = 0; i < script.NewLines.size(); ++i)
            newLines.push_back(Shown(script.NewLines.Saved(i), true));
    const std::string path = Shown(script.WindowsPath);
    return UnifiedDiff(oldLines, newLines, "a/" + path,
        script.Action == TPlannedScript::TAction::Rewrite ? "b/" + path : std::string("/dev/null"));
}

// Two blocks give, for example, "A 3-9, B 12-20", in the plan's order and with the header and end
// lines included. A script without blocks gives an empty text.
std::string BlocksText(const TPlannedScript& script)
{
    std::string text;
    for (const Removal::TPlannedBlock& block : script.Blocks) {
        if (!text.empty())
            text += ", ";
        text += Shown(block.HeaderName) + " " + std::to_string(block.FirstLine) + "-"
            + std::to_string(block.LastLine);
    }
    return text;
}

// Names go out exactly, through JsonText, where PrintPlan escapes their control characters. Host
// paths are bytes of the file system and go through JsonUtf8 instead.
TJson PlanJson(const Removal::TDeletionPlan& plan, const TListedItem& item, bool diff)
{
    // The lists start as TJson::array() because a default TJson is null: a plan that touches no
    // script must print [] here, not null.
    TJson scripts = TJson::array();
    for (const TPlannedScript& script : plan.Scripts) {
        TJson blocks = TJson::array();
        for (const Removal::TPlannedBlock& block : script.Blocks)
            blocks.push_back(TJson { { "block", JsonText(block.HeaderName) },
                { "firstLine", block.FirstLine }, { "lastLine", block.LastLine } });
        // "refused" is a member of its own, so a refused deletion keeps the action "delete".
        // PrintPlan joins the two into "delete-refused".
        TJson entry { { "path", JsonText(script.WindowsPath) },
            { "hostPath", JsonUtf8(script.HostPath.string()) },
            { "action", script.Action == TPlannedScript::TAction::Rewrite ? "rewrite" : "delete" },
            { "refused", script.Refused }, { "blocks", blocks } };
        // ScriptDiff returns UTF-8 already. JsonText would convert it a second time and turn ü
        // (bytes C3 BC) into Ã¼. Without --diff the member is absent, not empty.
        if (diff)
            entry["diff"] = JsonUtf8(ScriptDiff(script));
        scripts.push_back(entry);
    }
    TJson files = TJson::array();
    for (const Removal::TPlannedFile& file : plan.Files)
        files.push_back(TJson { { "kind", AssetKindName(file.Kind) }, { "path", JsonText(file.WindowsPath) },
            { "hostPath", JsonUtf8(file.HostPath.string()) }, { "refused", file.Refused } });
    TJson unmatched = TJson::array();
    for (const Removal::TUnmatchedName& name : plan.Unmatched) {
        TJson folders = TJson::array();
        for (const std::string& folder : name.Folders)
            folders.push_back(JsonText(folder));
        unmatched.push_back(TJson {
            { "kind", AssetKindName(name.Kind) }, { "name", JsonText(name.Name) }, { "folders", folders } });
    }
    // The plan's members are added to the object that describes the item, so a name ItemJson
    // already uses would be overwritten here.
    TJson document = ItemJson(item);
    document["stopsAfterScan"] = plan.StopsAfterScan;
    document["scripts"] = scripts;
    document["files"] = files;
    document["unmatched"] = unmatched;
    // A plan that stops after the scan has no "registry" member, so readers must look at
    // "stopsAfterScan" first. "files" and "unmatched" are there in both cases.
    if (!plan.StopsAfterScan)
        document["registry"] = TJson { { "key", JsonText(plan.Entry.Key) },
            { "valueName", JsonText(plan.Entry.ValueName) }, { "valueData", JsonText(plan.Entry.ValueData) },
            { "result", EntryResultName(plan.Entry.Result) } };
    document["summary"] = JsonText(Removal::PlanSummary(plan));
    return document;
}

// Fields are separated by TABs. Shown is called without keepTabs, so a TAB or line break inside a
// name comes out as \t or \n and cannot split a field or a line.
void PrintPlan(const Removal::TDeletionPlan& plan, const TListedItem& item, bool diff, std::ostream& out)
{
    out << ItemLine(item) << '\n';
    for (const TPlannedScript& script : plan.Scripts) {
        // The refusal is looked at for deletions only; a rewrite prints as "rewrite" whatever the
        // flag says.
        const char* action = script.Action == TPlannedScript::TAction::Rewrite ? "rewrite"
            : script.Refused                                                   ? "delete-refused"
                                                                               : "delete";
        out << "  " << action << '\t' << Shown(script.WindowsPath) << '\t' << BlocksText(script) << '\n';
    }
    // The stop line takes the place of the file, no-file and registry lines, and gives the reason
    // that fits the item's kind.
    if (plan.StopsAfterScan) {
        out << "  stop\t"
            << Shown(Texts::Txt(item.Kind == TKind::Furniture ? Texts::TxtFurnitureNotDeleted
                                                              : Texts::TxtGadgetNotDeleted))
            << '\n';
    } else {
        for (const Removal::TPlannedFile& file : plan.Files)
            out << "  " << AssetKindName(file.Kind) << (file.Refused ? "-refused" : "") << '\t'
                << Shown(file.WindowsPath) << '\t' << Shown(file.HostPath.string()) << '\n';
        // The number of fields varies here: after the kind and the name comes one field for each
        // folder, possibly none.
        for (const Removal::TUnmatchedName& name : plan.Unmatched) {
            out << "  no-file\t" << AssetKindName(name.Kind) << '\t' << Shown(name.Name);
            for (const std::string& folder : name.Folders)
                out << '\t' << Shown(folder);
            out << '\n';
        }
        out << "  registry\t" << Shown(plan.Entry.Key) << '\t' << Shown(plan.Entry.ValueName) << '\t'
            << EntryResultName(plan.Entry.Result) << '\n';
    }
    out << "  " << Shown(Removal::PlanSummary(plan)) << '\n';
    // The diffs follow the summary without indentation, in the same order as the script lines
    // above.
    if (diff)
        for (const TPlannedScript& script : plan.Scripts)
            out << ScriptDiff(script);
}

} // namespace

// The item gives the names and the installation the folders. item.Item is dereferenced without a
// check, so it must point to an item.
Removal::TDeleteRequest RequestFor(const TInstallation& installation, const TListedItem& item)
{
    Removal::TDeleteRequest request;
    // Every kind but Furniture is requested as a gadget, so a further TKind would need its own
    // case here.
    request.Kind = item.Kind == TKind::Furniture ? Removal::TItemKind::Furniture : Removal::TItemKind::Gadget;
    request.BlockName = item.Item->BlockName();
    request.ValueName = item.Item->ValueName();
    request.AgencyDir = installation.AgencyDir();
    request.ImportDir = installation.ImportDir();
    return request;
}

// The result has one plan per item in the same order; PlanCommand pairs plans[i] with items[i]. An
// item given twice is planned twice, the second time against what the first plan leaves.
std::vector<Removal::TDeletionPlan> PlanItems(
    const TInstallation& installation, const std::vector<TListedItem>& items)
{
    // One recorder serves all the items. With a new one for each, two items with blocks in the
    // same script would both be planned from the unchanged file.
    Removal::TPlanRecorder recorder(installation.FileSystem());
    std::vector<Removal::TDeletionPlan> plans;
    for (const TListedItem& item : items)
        plans.push_back(Removal::PlanDeletion(recorder, RequestFor(installation, item)));
    return plans;
}

// Refusals and plans that stop after the scan do not change the exit code: planning has succeeded,
// and the output tells what would happen.
int PlanCommand(
    const TInstallation& installation, const std::vector<TListedItem>& items, bool diff, TReporter& reporter)
{
    const std::vector<Removal::TDeletionPlan> plans = PlanItems(installation, items);
    if (reporter.Json()) {
        TJson array = TJson::array();
        for (std::size_t i = 0; i < plans.size(); ++i)
            array.push_back(PlanJson(plans[i], items[i], diff));
        // The outer braces hold a single name and value, which the JSON library reads as an object
        // with one member. The plans are a list even for one item.
        reporter.Document(TJson { { "plans", array } });
    } else {
        for (std::size_t i = 0; i < plans.size(); ++i)
            PrintPlan(plans[i], items[i], diff, reporter.Out());
    }
    return kExitDone;
}

} // namespace Cli
