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

#include "langprobe.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace Cli {

namespace {

using Texts::Txt;

constexpr const char* kCommandsHelp
    = R"(Lists, shows, checks, deletes and restores the catalogue items that the
Plansmith room planner has installed in a Wine prefix.

Commands:
  list [--furniture|--gadgets]  the items as the window lists them: kind, value name,
                                block name, display text, preview file or "-"
  show ITEM                     the item's blocks (script file, line range), each
                                texture and surface name with the other blocks that
                                use it, the preview files found
  plan ITEM... [--diff]         what deleting the items in that order would do:
                                script files rewritten (blocks, lines) or deleted,
                                each texture, preview and surface file, names that
                                match no file, the registry value; --diff adds a
                                unified diff of each script change. Changes nothing
  delete ITEM... [--yes]        deletes the items in order with the window's steps,
                                printing each step; asks once on a terminal unless
                                --yes (without a terminal --yes is required); refuses
                                while the planner runs
  history                       the restore bundles of the prefix, newest first:
                                id, time, kind, state, display text
  restore [ID]                  puts back the newest deletion that can be, or the one
                                named: all or nothing, conflicts listed
  audit                         registry entries without a block, blocks without an
                                entry, names no file provides, and files in JPG\,
                                BMP\ and Srf\ that nothing names (reported, never
                                deleted)
  prefixes                      every Wine prefix found where Wine and its managers
                                keep them: manager, name, folder, and whether it
                                holds the planner (planner, no-planner,
                                hive-unreadable, hive-broken, hive-too-large)

ITEM is a registry value name or a display text, matched exactly first, then with
ASCII case ignored. The prefix is --prefix DIR, else $WINEPREFIX, else the one
prefix found holding the planner (see prefixes); when several hold it, name one with
--prefix.
Data goes to standard output (one JSON document with --json), messages to standard
error.)";

constexpr const char* kExitCodesHelp = R"(
Exit codes:
  0  done
  1  something not done (an item not deleted, audit findings, a restore conflict)
  2  usage error, also an unknown or ambiguous ITEM
  3  the planner is running for the prefix
  4  no installation found
)";

int ListCommand(const TInstallation& installation, std::optional<TKind> only, TReporter& reporter)
{
    const TPreviewIndex previews(installation.FileSystem(), installation.AgencyDir(), installation.Items());
    QJsonArray array;
    for (const TListedItem& listed : installation.Items()) {
        if (only && listed.Kind != *only)
            continue;
        const std::string preview = previews.PreviewOf(listed);
        if (reporter.Json()) {
            QJsonObject item = ItemJson(listed);
            item["preview"] = preview.empty() ? QJsonValue() : JsonText(preview);
            array.append(item);
        } else {
            reporter.Out() << KindName(listed.Kind) << '\t' << Shown(listed.Item->ValueName) << '\t'
                           << Shown(listed.Item->BlockName) << '\t' << Shown(listed.Item->DisplayText) << '\t'
                           << (preview.empty() ? std::string("-") : Shown(preview)) << '\n';
        }
    }
    if (reporter.Json())
        reporter.Document(QJsonObject { { "items", array } });
    return kExitDone;
}

int ShowCommand(const TInstallation& installation, const TListedItem& item, TReporter& reporter)
{
    const std::vector<TSurveyedScript> scripts
        = SurveyScripts(installation.FileSystem(), installation.ImportDir(), false, { item.Item->BlockName });
    const TPreviewIndex previews(installation.FileSystem(), installation.AgencyDir(), { item });
    const TItemReport report = ReportItem(item, scripts, previews);

    if (reporter.Json()) {
        QJsonArray blocks;
        for (const TItemBlock& block : report.Blocks) {
            QJsonArray names;
            for (const TNameUse& use : block.Names)
                names.append(QJsonObject { { "kind", NameKindName(use.Kind) }, { "name", JsonText(use.Name) },
                    { "onlyThisItem", use.AlsoUsedBy.empty() },
                    { "alsoUsedBy", BlockRefsJson(use.AlsoUsedBy) } });
            blocks.append(QJsonObject { { "script", JsonText(block.ScriptPath) },
                { "block", JsonText(block.HeaderName) }, { "firstLine", block.FirstLine },
                { "lastLine", block.LastLine }, { "names", names } });
        }
        QJsonArray previewFiles;
        for (const std::string& file : report.Previews)
            previewFiles.append(JsonText(file));
        QJsonObject document = ItemJson(item);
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
        QJsonArray entries;
        for (const TListedItem& listed : report.EntriesWithoutBlock)
            entries.append(ItemJson(listed));
        QJsonArray blocks;
        for (const TAuditBlock& block : report.BlocksWithoutEntry)
            blocks.append(QJsonObject { { "script", JsonText(block.ScriptPath) },
                { "block", JsonText(block.HeaderName) }, { "firstLine", block.FirstLine } });
        QJsonArray missing;
        for (const TMissingName& name : report.MissingFiles)
            missing.append(QJsonObject { { "kind", NameKindName(name.Kind) }, { "name", JsonText(name.Name) },
                { "usedBy", BlockRefsJson(name.UsedBy) } });
        QJsonArray unreferenced;
        for (const std::string& file : report.UnreferencedFiles)
            unreferenced.append(JsonText(file));
        reporter.Document(QJsonObject { { "entriesWithoutBlock", entries }, { "blocksWithoutEntry", blocks },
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

} // namespace

int Run(const QStringList& arguments, TConsole& console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kCommandsHelp));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption({ "h", "help" }, "Show this help and exit.");
    const QCommandLineOption versionOption("version", "Show the version and exit.");
    const QCommandLineOption prefixOption("prefix", "Use the Wine prefix DIR.", "DIR");
    const QCommandLineOption jsonOption("json", "Print one JSON document on standard output.");
    const QCommandLineOption furnitureOption("furniture", "list: furniture only.");
    const QCommandLineOption gadgetsOption("gadgets", "list: gadgets only.");
    const QCommandLineOption yesOption("yes", "delete: delete without asking.");
    const QCommandLineOption diffOption("diff", "plan: add a unified diff of each script change.");
    parser.addOptions({ helpOption, versionOption, prefixOption, jsonOption, furnitureOption, gadgetsOption,
        yesOption, diffOption });
    parser.addPositionalArgument(
        "command", "list, show, plan, delete, history, restore, audit or prefixes.", "COMMAND [ITEM...]");

    const bool parsed = parser.parse(arguments);
    TReporter reporter(console, parsed && parser.isSet(jsonOption));
    if (!parsed)
        return reporter.Fail(kExitUsage, Platform::FromQString(parser.errorText()));
    if (parser.isSet(helpOption)) {
        console.Out << parser.helpText().toStdString() << kExitCodesHelp;
        return kExitDone;
    }
    if (parser.isSet(versionOption)) {
        console.Out << "zorvik-cli " << QCoreApplication::applicationVersion().toStdString() << '\n';
        return kExitDone;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return reporter.Fail(kExitUsage, "no command given; see zorvik-cli --help");
    const QString command = positional.takeFirst();
    auto usage = [&](const std::string& text) { return reporter.Fail(kExitUsage, text); };
    const bool listOnly = parser.isSet(furnitureOption) || parser.isSet(gadgetsOption);
    if (listOnly && command != "list")
        return usage("--furniture and --gadgets belong to the list command");
    if (parser.isSet(yesOption) && command != "delete")
        return usage("--yes belongs to the delete command");
    if (parser.isSet(diffOption) && command != "plan")
        return usage("--diff belongs to the plan command");
    if (command == "list") {
        if (!positional.isEmpty())
            return usage("list takes no ITEM");
        if (parser.isSet(furnitureOption) && parser.isSet(gadgetsOption))
            return usage("--furniture and --gadgets exclude each other");
    } else if (command == "show") {
        if (positional.size() != 1)
            return usage("show takes exactly one ITEM");
    } else if (command == "delete" || command == "plan") {
        if (positional.isEmpty())
            return usage(Platform::FromQString(command) + " needs at least one ITEM");
    } else if (command == "audit") {
        if (!positional.isEmpty())
            return usage("audit takes no ITEM");
    } else if (command == "history") {
        if (!positional.isEmpty())
            return usage("history takes no argument");
    } else if (command == "restore") {
        if (positional.size() > 1)
            return usage("restore takes at most one bundle ID");
    } else if (command == "prefixes") {
        if (!positional.isEmpty())
            return usage("prefixes takes no argument");
    } else {
        return usage("unknown command \"" + Platform::FromQString(command) + "\"; see zorvik-cli --help");
    }

    Texts::SetInterfaceLanguage(Platform::GetUILanguage(Platform::TLocaleLanguageSource()));
    try {
        const std::optional<std::string> prefixDir = parser.isSet(prefixOption)
            ? std::optional<std::string>(parser.value(prefixOption).toStdString())
            : std::nullopt;
        if (command == "prefixes")
            return PrefixesCommand(reporter);
        const Discovery::TSelection selection = ChoosePrefix(prefixDir);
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
            if (parser.isSet(furnitureOption))
                only = TKind::Furniture;
            if (parser.isSet(gadgetsOption))
                only = TKind::Gadget;
            return ListCommand(installation, only, reporter);
        }
        if (command == "audit")
            return AuditCommand(installation, reporter);
        if (command == "history")
            return HistoryCommand(installation, reporter);
        if (command == "restore")
            return RestoreCommand(installation,
                positional.isEmpty() ? std::nullopt
                                     : std::optional<std::string>(positional.front().toStdString()),
                reporter);

        const auto items = ResolveAll(installation, positional, reporter);
        if (!items)
            return kExitUsage;
        if (command == "plan")
            return PlanCommand(installation, *items, parser.isSet(diffOption), reporter);
        if (command == "delete")
            return DeleteCommand(installation, *items, parser.isSet(yesOption), reporter);
        return ShowCommand(installation, items->front(), reporter);
    } catch (const std::exception& error) {
        return reporter.Fail(kExitNotDone, Platform::Utf8ToCp1252(error.what()));
    }
}

} // namespace Cli
