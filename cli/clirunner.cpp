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
#include "commandtable.h"
#include "langprobe.h"
#include "privatemodule.h"
#include "systemkind.h"
#include "texts.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Cli {

namespace {

using Texts::Txt;

// Carries one command line from parsing to exit code. Run has it parsed and turns exceptions into
// failures; RunCommand finds its row in kCommands and prepares what the row's Needs asks for:
// nothing, the installation, or the installation and the named items. Undone deletions are settled
// before the installation is read. The handlers shown here write either one JSON document or lines
// of text. The parser builds its subcommands from the same table, so a row added there is both
// accepted and run.
int ListCommand(const TInstallation& installation, std::optional<TKind> only, TReporter& reporter)
{
    // Built once from the whole list, not only from the kind that is shown, and then asked for one
    // item at a time.
    const TPreviewIndex previews(installation.FileSystem(), installation.AgencyDir(), installation.Items());
    TJson array = TJson::array();
    for (const TListedItem& listed : installation.Items()) {
        if (only && listed.Kind != *only)
            continue;
        const std::string preview = previews.PreviewOf(listed);
        if (reporter.Json()) {
            TJson item = ItemJson(listed);
            // An item without a preview gets a JSON null rather than an empty string. The text
            // form writes "-" instead, so that the line keeps its five columns.
            item["preview"] = preview.empty() ? TJson() : JsonText(preview);
            array.push_back(std::move(item));
        } else {
            reporter.Out() << KindName(listed.Kind) << '\t' << Shown(listed.Item->ValueName()) << '\t'
                           << Shown(listed.Item->BlockName()) << '\t' << Shown(listed.Item->DisplayText())
                           << '\t' << (preview.empty() ? std::string("-") : Shown(preview)) << '\n';
        }
    }
    if (reporter.Json())
        reporter.Document(TJson { { "items", array } });
    return kExitDone;
}

// Runs side on another thread while main runs on this one, and returns when both have
// ended; side runs here after main when no thread can be started. main's exception wins
// over side's, as when side ran after it.
template <typename TSide, typename TMain> void Alongside(TSide&& side, TMain&& main)
{
    std::exception_ptr sideFailure;
    // An exception that left a thread's function would end the program. It is kept in sideFailure
    // instead and thrown again on the calling thread.
    auto runSide = [&]() noexcept {
        try {
            side();
        } catch (...) {
            sideFailure = std::current_exception();
        }
    };
    // When the start fails, thread stays not joinable; the test after main goes by that to run
    // side here.
    std::thread thread;
    try {
        thread = std::thread(runSide);
    } catch (const std::system_error&) {
    }
    try {
        main();
    } catch (...) {
        // Destroying a joinable std::thread calls std::terminate, and side may still be using the
        // caller's variables, so it has to end before main's exception passes on. Without a
        // thread, side is not run at all in this case.
        if (thread.joinable())
            thread.join();
        throw;
    }
    if (thread.joinable())
        thread.join();
    else
        runSide();
    // Looked at only after the join, so the two threads do not touch sideFailure at the same time.
    if (sideFailure)
        std::rethrow_exception(sideFailure);
}

int ShowCommand(const TInstallation& installation, const TListedItem& item, TReporter& reporter)
{
    // Only the files that can hold the item's header first; when one does, the other
    // candidate files too, for the other blocks that use its names.
    // The preview trees are walked alongside: neither walk changes what the other reads.
    const std::string blockName(item.Item->BlockName());
    // Each of these two is written by one of the lambdas only, and read outside them once
    // Alongside has returned. That is why they need no lock; a lambda that used the other's
    // variable would break it.
    std::vector<TSurveyedScript> scripts;
    std::optional<TPreviewIndex> previews;
    Alongside(
        [&] { previews.emplace(installation.FileSystem(), installation.AgencyDir(), std::vector { item }); },
        [&] {
            scripts = SurveyScripts(installation.FileSystem(), installation.ImportDir(), false, { blockName },
                nullptr, blockName);
            // The block name is the only probe, so its answer is the front of Holds. The test for
            // empty must come first, since front() of an empty vector is undefined. When no file
            // holds the header, the second survey is left out: there is no block whose names
            // others could share.
            if (std::any_of(scripts.begin(), scripts.end(), [](const TSurveyedScript& script) {
                    return !script.Holds.empty() && script.Holds.front();
                }))
                CompleteSurvey(
                    installation.FileSystem(), installation.ImportDir(), false, scripts, { blockName });
        });
    const TItemReport report = ReportItem(item, scripts, *previews);

    if (reporter.Json()) {
        TJson blocks = TJson::array();
        for (const TItemBlock& block : report.Blocks) {
            TJson names = TJson::array();
            // "onlyThisItem" is derived from the same list as "alsoUsedBy", so the two cannot
            // contradict each other.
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
    // The survey only borrows the keys through the pointer; RunAudit then takes them over and
    // drops them early to free their room. They must not be used here after the move, and since
    // they read the names from the installation's items, those must stay in place until then.
    Removal::TItemHeaderSet keys = AuditKeys(installation);
    const std::vector<TSurveyedScript> scripts = SurveyScripts(
        installation.FileSystem(), installation.ImportDir(), true, AuditProbes(installation), &keys);
    const TAuditReport report = RunAudit(installation, scripts, std::move(keys));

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
        // Without findings the text form would say nothing at all, so a message tells the result;
        // the JSON form has its "clean" field for that.
        if (report.Clean())
            reporter.Message(Txt(Texts::TxtAuditClean));
    }
    // The findings decide the exit code in both forms: a single unreferenced file is enough for
    // kExitNotDone, though the audit itself ran to its end.
    return report.Clean() ? kExitDone : kExitNotDone;
}

// The topic is the argument of "help", or else the command that --help was given with, so "help
// plan" and "plan --help" give the same text. "help" alone, and --help without a command, leave
// the topic empty, which stands for the general help.
std::string HelpText(const TCommandLine& line)
{
    const std::string topic
        = line.Command == "help" ? (line.Arguments.empty() ? "" : line.Arguments.front()) : line.Command;
    const Texts::TTextTable* help = CommandHelp(topic);
    // The parser has already refused a topic that is no command; the fallback to the general help
    // keeps a null pointer from being read.
    std::string text = Texts::Txt(help ? *help : Texts::TxtCliHelp);
    if (topic.empty() && !kUsesWinePrefixes)
        text += Texts::Txt(Texts::TxtCliHelpWindows);
    return text + Texts::Txt(Texts::TxtCliExitCodes);
}

// Run also calls this for --help, before a prefix is chosen, so it may use nothing of run but the
// line and the reporter. The text is put together in CP1252 and converted once as a whole, because
// Out takes UTF-8.
int HelpCommand(const TCommandRun& run)
{
    run.Reporter.Out() << Platform::Cp1252ToUtf8(HelpText(run.Line));
    return kExitDone;
}

int RunCommand(const TCommandLine& line, TReporter& reporter)
{
    // The parser takes only the table's commands.
    const TCommand& command = *FindCommand(line.Command);
    // Returns before a prefix is chosen, so "prefixes" and "help" work even where the choice below
    // would end in a failure.
    if (command.Needs == TNeeds::Nothing)
        return command.Run({ line, reporter });
    const Discovery::TSelection selection = ChoosePrefix(line.Prefix);
    if (selection.Kind == Discovery::TSelectionKind::Choose)
        return FailForSeveralPrefixes(selection, reporter);
    // A deletion undone while the planner started may have left the registry without
    // the item's value while its files are back: set right before anything reads it.
    Removal::SettleUndoneRuns(Removal::DefaultBundleRoot(), selection.Prefix);
    // A command about named items looks each up in the keys first: the lists are read only
    // when that does not settle it.
    std::vector<std::string> names;
    // The names are converted to CP1252, the encoding of the items' strings. The arguments in line
    // stay UTF-8, and ResolveAll gets them in that form.
    if (command.Needs == TNeeds::Items)
        for (const std::string& text : line.Arguments)
            names.push_back(Platform::Utf8ToCp1252(text));
    // A plan only reads: whether the planner runs is looked for while the keys are read.
    std::optional<Platform::TServerLookAhead> lookAhead;
    // lookAhead is declared outside this block so that it lives until the command has returned.
    if (std::string_view(command.Name) == "plan")
        lookAhead.emplace(Platform::TWinePrefix(selection.Prefix));
    // The second argument is true for a command about the whole installation: "list" passes true
    // and no names, while "show X" passes false and the one name X.
    TInstallation installation { Platform::TWinePrefix(selection.Prefix), command.Needs != TNeeds::Items,
        std::move(names) };
    if (installation.NoInstallation())
        return FailWithoutInstallation(selection, installation, reporter);
    // The run's Items are left unset here, so a handler whose row says TNeeds::Installation must
    // not read them.
    if (command.Needs == TNeeds::Installation)
        return command.Run({ line, reporter, &installation });

    const auto items = ResolveAll(installation, line.Arguments, reporter);
    if (!items)
        return kExitUsage;
    // The run points to variables of this function, so a handler may use the installation and the
    // items only until it returns.
    return command.Run({ line, reporter, &installation, &*items });
}

// No value means both kinds. The parser refuses --furniture together with --gadgets, so the order
// of the two tests decides nothing.
std::optional<TKind> OnlyKind(const TCommandLine& line)
{
    if (line.Gadgets)
        return TKind::Gadget;
    if (line.Furniture)
        return TKind::Furniture;
    return std::nullopt;
}

// The columns of a row have to agree, because the handlers dereference without a test: one that
// reads run.Items needs TNeeds::Items, and one that reads run.Installation needs
// TNeeds::Installation or TNeeds::Items. "show" takes the front of the items and relies on
// TArguments::OneItem for there being one. A nullptr in the fourth column means that the command
// has no options of its own.
const TCommand kCommands[] = {
    { "list", &Texts::TxtCliHelpList, TArguments::None,
        [](CLI::App& command, TCommandLine& line) {
            command.add_flag("--furniture", line.Furniture);
            command.add_flag("--gadgets", line.Gadgets);
        },
        TNeeds::Installation,
        [](const TCommandRun& run) {
            return ListCommand(*run.Installation, OnlyKind(run.Line), run.Reporter);
        } },
    { "show", &Texts::TxtCliHelpShow, TArguments::OneItem, nullptr, TNeeds::Items,
        [](const TCommandRun& run) {
            return ShowCommand(*run.Installation, run.Items->front(), run.Reporter);
        } },
    { "plan", &Texts::TxtCliHelpPlan, TArguments::SomeItems,
        [](CLI::App& command, TCommandLine& line) { command.add_flag("--diff", line.Diff); }, TNeeds::Items,
        [](const TCommandRun& run) {
            return PlanCommand(*run.Installation, *run.Items, run.Line.Diff, run.Reporter);
        } },
    { "delete", &Texts::TxtCliHelpDelete, TArguments::SomeItems,
        [](CLI::App& command, TCommandLine& line) { command.add_flag("-y,--yes", line.Yes); }, TNeeds::Items,
        [](const TCommandRun& run) {
            return DeleteCommand(*run.Installation, *run.Items, run.Line.Yes, run.Reporter);
        } },
    { "history", &Texts::TxtCliHelpHistory, TArguments::None, nullptr, TNeeds::Installation,
        [](const TCommandRun& run) { return HistoryCommand(*run.Installation, run.Reporter); } },
    { "restore", &Texts::TxtCliHelpRestore, TArguments::Any, nullptr, TNeeds::Installation,
        [](const TCommandRun& run) {
            return RestoreCommand(*run.Installation, run.Line.Arguments, run.Reporter);
        } },
    { "audit", &Texts::TxtCliHelpAudit, TArguments::None, nullptr, TNeeds::Installation,
        [](const TCommandRun& run) { return AuditCommand(*run.Installation, run.Reporter); } },
    { "prefixes", &Texts::TxtCliHelpPrefixes, TArguments::None, nullptr, TNeeds::Nothing,
        [](const TCommandRun& run) { return PrefixesCommand(run.Reporter); } },
    { "help", &Texts::TxtCliHelpHelp, TArguments::HelpTopic, nullptr, TNeeds::Nothing, HelpCommand },
};

} // namespace

// The span refers to a table of static lifetime, so callers may keep pointers to its rows.
std::span<const TCommand> Commands()
{
    return kCommands;
}

// The comparison is exact, so "List" is not found. An unknown or empty name gives null, which the
// parser turns into its error; RunCommand relies on that and does not test again.
const TCommand* FindCommand(std::string_view name)
{
    for (const TCommand& command : kCommands)
        if (name == command.Name)
            return &command;
    return nullptr;
}

int Run(const std::vector<std::string>& arguments, TConsole& console)
{
    // Every text, the help and the usage errors included, follows the interface language.
    Texts::SetInterfaceLanguage(Platform::GetUILanguage(Platform::TLocaleLanguageSource()));
    const TParsedCommandLine parsed = ParseCommandLine(arguments);
    const TCommandLine& line = parsed.Line;
    TReporter reporter(console, line.Json);
    // A usage error goes before --help and --version: "--help --bogus" fails with the error and
    // shows no help.
    if (!parsed.Error.empty())
        return reporter.Fail(kExitUsage, parsed.Error);
    if (line.Help)
        return HelpCommand({ line, reporter });
    if (line.Version) {
        console.Out << "zorvik-cli " << ZORVIK_VERSION << '\n';
        return kExitDone;
    }
    // What a command throws ends here as kExitNotDone with one message. The parsing stands
    // outside, since it hands usage errors back in parsed.Error.
    try {
        return RunCommand(line, reporter);
    } catch (const Platform::EPrivateModule& error) {
        // The exception's strings are converted first, because the text tables and Fail work in
        // CP1252.
        const std::string file = Platform::Utf8ToCp1252(error.File);
        return reporter.Fail(kExitNotDone,
            error.Kind == Platform::EPrivateModule::TKind::Unloadable
                ? Texts::Fill(Texts::TxtCliModuleUnloadable, { file, Platform::Utf8ToCp1252(error.Reason) })
                : Texts::Fill(Texts::TxtCliModuleForeign, { file }));
    } catch (const std::exception& error) {
        return reporter.Fail(kExitNotDone, Platform::Utf8ToCp1252(error.what()));
    }
}

} // namespace Cli
