// SPDX-License-Identifier: MIT
#include "clirunner.h"

#include "audit.h"
#include "deletecommand.h"
#include "exitcodes.h"
#include "historycommand.h"
#include "installation.h"
#include "itemreport.h"
#include "itemresolver.h"
#include "output.h"
#include "plancommand.h"
#include "prefixchoice.h"
#include "prefixescommand.h"
#include "previewindex.h"
#include "reporter.h"
#include "scriptsurvey.h"

#include "restorebundle.h"
#include "runsettling.h"

#include "clitexts.h"
#include "commandline.h"
#include "langprobe.h"
#include "systemkind.h"
#include "texts.h"
#include "textutil.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace Cli {

namespace {

using Texts::Txt;

int ListCommand(const TInstallation& installation, std::optional<TKind> only, TReporter& reporter)
{
    const TPreviewIndex previews(installation.FileSystem(), installation.AgencyDir(), installation.Items());
    TJson array = TJson::array();
    for (const TListedItem& listed : installation.Items()) {
        if (only && listed.Kind != *only)
            continue;
        const std::string preview = previews.PreviewOf(listed);
        if (reporter.Json()) {
            TJson item = ItemJson(listed);
            item["preview"] = preview.empty() ? TJson() : JsonText(preview);
            array.push_back(std::move(item));
        } else {
            reporter.Out() << KindName(listed.Kind) << '\t' << Shown(listed.Item->ValueName) << '\t'
                           << Shown(listed.Item->BlockName) << '\t' << Shown(listed.Item->DisplayText) << '\t'
                           << (preview.empty() ? std::string("-") : Shown(preview)) << '\n';
        }
    }
    if (reporter.Json())
        reporter.Document(TJson { { "items", array } });
    return kExitDone;
}

int ShowCommand(const TInstallation& installation, const TListedItem& item, TReporter& reporter)
{
    // Only the files that can hold the item's header first; when one does, the other
    // candidate files too, for the other blocks that use its names.
    const std::string& blockName = item.Item->BlockName;
    std::vector<TSurveyedScript> scripts = SurveyScripts(
        installation.FileSystem(), installation.ImportDir(), false, { blockName }, nullptr, blockName);
    if (std::any_of(scripts.begin(), scripts.end(),
            [](const TSurveyedScript& script) { return !script.Holds.empty() && script.Holds.front(); }))
        CompleteSurvey(installation.FileSystem(), scripts, { blockName });
    const TPreviewIndex previews(installation.FileSystem(), installation.AgencyDir(), { item });
    const TItemReport report = ReportItem(item, scripts, previews);

    if (reporter.Json()) {
        TJson blocks = TJson::array();
        for (const TItemBlock& block : report.Blocks) {
            TJson names = TJson::array();
            for (const TNameUse& use : block.Names)
                names.push_back(TJson { { "kind", NameKindName(use.Kind) }, { "name", JsonText(use.Name) },
                    { "onlyThisItem", use.AlsoUsedBy.empty() },
                    { "alsoUsedBy", BlockRefsJson(use.AlsoUsedBy) } });
            blocks.push_back(
                TJson { { "script", JsonText(block.ScriptPath) }, { "block", JsonText(block.HeaderName) },
                    { "firstLine", block.FirstLine }, { "lastLine", block.LastLine }, { "names", names } });
        }
        TJson previewFiles = TJson::array();
        for (const std::string& file : report.Previews)
            previewFiles.push_back(JsonText(file));
        TJson document = ItemJson(item);
        document["blocks"] = blocks;
        document["previews"] = previewFiles;
        reporter.Document(document);
        return kExitDone;
    }

    std::ostream& out = reporter.Out();
    out << ItemLine(item) << '\n';
    for (const TItemBlock& block : report.Blocks) {
        out << Shown(block.ScriptPath) << ':' << block.FirstLine << '-' << block.LastLine << '\t'
            << Shown(block.HeaderName) << '\n';
        for (const TNameUse& use : block.Names) {
            out << "  " << NameKindName(use.Kind) << '\t' << Shown(use.Name) << '\t';
            if (use.AlsoUsedBy.empty())
                out << Shown(Txt(Texts::TxtOnlyThisItem)) << '\n';
            else
                out << Shown(Txt(Texts::TxtAlsoUsedBy)) << ' ' << BlockRefsText(use.AlsoUsedBy) << '\n';
        }
    }
    for (const std::string& file : report.Previews)
        out << "preview\t" << Shown(file) << '\n';
    return kExitDone;
}

int AuditCommand(const TInstallation& installation, TReporter& reporter)
{
    const std::unordered_set<std::string> keys = AuditKeys(installation);
    const std::vector<TSurveyedScript> scripts = SurveyScripts(
        installation.FileSystem(), installation.ImportDir(), true, AuditProbes(installation), &keys);
    const TAuditReport report = RunAudit(installation, scripts);

    if (reporter.Json()) {
        TJson entries = TJson::array();
        for (const TListedItem& listed : report.EntriesWithoutBlock)
            entries.push_back(ItemJson(listed));
        TJson blocks = TJson::array();
        for (const TAuditBlock& block : report.BlocksWithoutEntry)
            blocks.push_back(TJson { { "script", JsonText(block.ScriptPath) },
                { "block", JsonText(block.HeaderName) }, { "firstLine", block.FirstLine } });
        TJson missing = TJson::array();
        for (const TMissingName& name : report.MissingFiles)
            missing.push_back(TJson { { "kind", NameKindName(name.Kind) }, { "name", JsonText(name.Name) },
                { "usedBy", BlockRefsJson(name.UsedBy) } });
        TJson unreferenced = TJson::array();
        for (const std::string& file : report.UnreferencedFiles)
            unreferenced.push_back(JsonText(file));
        reporter.Document(TJson { { "entriesWithoutBlock", entries }, { "blocksWithoutEntry", blocks },
            { "missingFiles", missing }, { "unreferencedFiles", unreferenced },
            { "clean", report.Clean() } });
    } else {
        std::ostream& out = reporter.Out();
        for (const TListedItem& listed : report.EntriesWithoutBlock)
            out << Shown(Txt(Texts::TxtAuditEntryWithoutBlock)) << ' ' << ItemLine(listed) << '\n';
        for (const TAuditBlock& block : report.BlocksWithoutEntry)
            out << Shown(Txt(Texts::TxtAuditBlockWithoutEntry)) << ' ' << Shown(block.ScriptPath) << ':'
                << block.FirstLine << '\t' << Shown(block.HeaderName) << '\n';
        for (const TMissingName& name : report.MissingFiles)
            out << Shown(Txt(Texts::TxtAuditMissingFile)) << ' ' << NameKindName(name.Kind) << '\t'
                << Shown(name.Name) << '\t' << BlockRefsText(name.UsedBy) << '\n';
        for (const std::string& file : report.UnreferencedFiles)
            out << Shown(Txt(Texts::TxtAuditUnreferenced)) << ' ' << Shown(file) << '\n';
        if (report.Clean())
            reporter.Message(Txt(Texts::TxtAuditClean));
    }
    return report.Clean() ? kExitDone : kExitNotDone;
}

std::string HelpText(const TCommandLine& line)
{
    const std::string topic
        = line.Command == "help" ? (line.Arguments.empty() ? "" : line.Arguments.front()) : line.Command;
    const Texts::TTextTable* help = CommandHelp(topic);
    std::string text = Texts::Txt(help ? *help : Texts::TxtCliHelp);
    if (topic.empty() && !kUsesWinePrefixes)
        text += Texts::Txt(Texts::TxtCliHelpWindows);
    return text + Texts::Txt(Texts::TxtCliExitCodes);
}

int RunCommand(const TCommandLine& line, TReporter& reporter)
{
    const std::string& command = line.Command;
    const std::vector<std::string>& arguments = line.Arguments;
    if (command == "prefixes")
        return PrefixesCommand(reporter);
    const Discovery::TSelection selection = ChoosePrefix(line.Prefix);
    if (selection.Kind == Discovery::TSelectionKind::Choose)
        return FailForSeveralPrefixes(selection, reporter);
    // A deletion undone while the planner started may have left the registry without
    // the item's value while its files are back: set right before anything reads it.
    Removal::SettleUndoneRuns(Removal::DefaultBundleRoot(), selection.Prefix);
    TInstallation installation { Platform::TWinePrefix(selection.Prefix) };
    if (installation.NoInstallation())
        return FailWithoutInstallation(selection, installation, reporter);

    if (command == "list") {
        std::optional<TKind> only;
        if (line.Furniture)
            only = TKind::Furniture;
        if (line.Gadgets)
            only = TKind::Gadget;
        return ListCommand(installation, only, reporter);
    }
    if (command == "audit")
        return AuditCommand(installation, reporter);
    if (command == "history")
        return HistoryCommand(installation, reporter);
    if (command == "restore")
        return RestoreCommand(installation, arguments, reporter);

    const auto items = ResolveAll(installation, arguments, reporter);
    if (!items)
        return kExitUsage;
    if (command == "plan")
        return PlanCommand(installation, *items, line.Diff, reporter);
    if (command == "delete")
        return DeleteCommand(installation, *items, line.Yes, reporter);
    return ShowCommand(installation, items->front(), reporter);
}

} // namespace

int Run(const std::vector<std::string>& arguments, TConsole& console)
{
    // Every text, the help and the usage errors included, follows the interface language.
    Texts::SetInterfaceLanguage(Platform::GetUILanguage(Platform::TLocaleLanguageSource()));
    const TParsedCommandLine parsed = ParseCommandLine(arguments);
    const TCommandLine& line = parsed.Line;
    TReporter reporter(console, line.Json);
    if (!parsed.Error.empty())
        return reporter.Fail(kExitUsage, parsed.Error);
    if (line.Help) {
        console.Out << Platform::Cp1252ToUtf8(HelpText(line));
        return kExitDone;
    }
    if (line.Version) {
        console.Out << "zorvik-cli " << ZORVIK_VERSION << '\n';
        return kExitDone;
    }
    try {
        return RunCommand(line, reporter);
    } catch (const std::exception& error) {
        return reporter.Fail(kExitNotDone, Platform::Utf8ToCp1252(error.what()));
    }
}

} // namespace Cli
