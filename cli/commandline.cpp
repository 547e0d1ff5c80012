// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "commandtable.h"

#include "clitexts.h"
#include "textutil.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace Cli {

namespace {

// Turns the argument strings into a TCommandLine and an error text, which is empty when nothing is
// wrong. CLI11 splits the line, with one subcommand for each row of the command table. What it
// leaves over, and whether the arguments fit the command, is judged afterwards, so that these
// errors come in the program's own words. Arguments stay UTF-8 in the line; only what goes into a
// message is converted to CP1252.
std::string Cp1252(std::string_view utf8)
{
    return Platform::Utf8ToCp1252(utf8);
}

// What a command takes besides its options; an error text when the arguments do not fit.
std::string CheckArguments(const TCommandLine& line, TArguments takes)
{
    const std::string& command = line.Command;
    const std::size_t count = line.Arguments.size();
    auto extra = [&](std::size_t index) {
        return Texts::Fill(Texts::TxtCliExtraArgument, { command, Cp1252(line.Arguments[index]), command });
    };
    switch (takes) {
    case TArguments::None:
        if (count > 0)
            return extra(0);
        break;
    case TArguments::OneItem:
        if (count != 1)
            return Texts::Txt(Texts::TxtCliNeedsOneItem);
        break;
    case TArguments::SomeItems:
        if (count == 0)
            return Texts::Fill(Texts::TxtCliNeedsItem, { command });
        break;
    case TArguments::Any:
        break;
    case TArguments::HelpTopic:
        // Index 0 is the topic, so the first argument too many is at index 1: "help list show"
        // reports "show".
        if (count > 1)
            return extra(1);
        if (count == 1 && !CommandHelp(line.Arguments.front()))
            return Texts::Fill(Texts::TxtCliUnknownCommand, { Cp1252(line.Arguments.front()) });
        break;
    }
    if (line.Furniture && line.Gadgets)
        return Texts::Txt(Texts::TxtCliExclusive);
    return {};
}

} // namespace

const Texts::TTextTable* CommandHelp(std::string_view command)
{
    if (command.empty())
        return &Texts::TxtCliHelp;
    const TCommand* row = FindCommand(command);
    return row ? row->Help : nullptr;
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TParsedCommandLine parsed;
    TCommandLine& line = parsed.Line;

    // What follows a lone "--" is arguments only, for an ITEM that begins with "-".
    const auto dashes = std::find(arguments.begin(), arguments.end(), "--");
    const std::vector<std::string> options(arguments.begin(), dashes);
    std::vector<std::string> plain(dashes == arguments.end() ? dashes : dashes + 1, arguments.end());
    // Looked for by hand before the parse, because a parse that throws may not have set the flag
    // yet, and the error must still be written in the form asked for.
    line.Json = std::find(options.begin(), options.end(), "--json") != options.end();

    CLI::App app("zorvik-cli", "zorvik-cli");
    // The help is the program's own, from its text tables; options may stand anywhere, so
    // the global ones are seen after the command too, and what no one takes is reported
    // below in the program's words.
    app.set_help_flag();
    app.fallthrough();
    app.allow_extras();
    std::string prefix;
    app.add_flag("-h,--help", line.Help);
    app.add_flag("--json", line.Json);
    app.add_flag("--version", line.Version);
    CLI::Option* prefixOption = app.add_option("--prefix", prefix);

    std::vector<CLI::App*> commands;
    for (const TCommand& row : Commands()) {
        CLI::App* command = app.add_subcommand(row.Name);
        // The subcommands share one list of arguments, which works because at most one of them can
        // be given. CLI11 keeps references to line's fields, so line must stay in place until the
        // parse is over.
        command->add_option("ARGUMENTS", line.Arguments);
        if (row.AddOptions)
            row.AddOptions(*command, line);
        commands.push_back(command);
    }
    // None is allowed, so that a missing command is reported below. With one as the maximum, a
    // second command name is a plain argument: "help list" gives the topic "list".
    app.require_subcommand(0, 1);

    try {
        // CLI11 takes the arguments of a vector from its back, hence the reversed order.
        std::vector<std::string> reversed(options.rbegin(), options.rend());
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        // This handler must stand before the one for ParseError, its base class. It can name
        // --prefix because the other named options are flags.
        parsed.Error = Texts::Fill(Texts::TxtCliNeedsValue, { "--prefix" });
        return parsed;
    } catch (const CLI::ParseError& error) {
        parsed.Error = Texts::Fill(Texts::TxtCliUsageError, { Cp1252(error.what()) });
        return parsed;
    }
    if (prefixOption->count() > 0)
        line.Prefix = prefix;
    for (const CLI::App* command : commands)
        if (command->parsed())
            line.Command = command->get_name();

    for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra.front() == '-') {
            parsed.Error = line.Command.empty()
                ? Texts::Fill(Texts::TxtCliUnknownGlobalOption, { Cp1252(extra) })
                : Texts::Fill(Texts::TxtCliUnknownOption, { Cp1252(extra), line.Command });
            return parsed;
        }
        if (line.Command.empty()) {
            parsed.Error = Texts::Fill(Texts::TxtCliUnknownCommand, { Cp1252(extra) });
            return parsed;
        }
        line.Arguments.push_back(extra);
    }
    line.Arguments.insert(line.Arguments.end(), plain.begin(), plain.end());
    // After "--" no command is looked for, so "-- list" is an error.
    if (line.Command.empty() && !plain.empty()) {
        parsed.Error = Texts::Fill(Texts::TxtCliUnknownCommand, { Cp1252(plain.front()) });
        return parsed;
    }
    const TCommand* command = FindCommand(line.Command);
    if (command && command->Arguments == TArguments::HelpTopic) {
        line.Help = true;
        parsed.Error = CheckArguments(line, command->Arguments);
        return parsed;
    }
    // Leaves before the arguments are checked: "show --help" must not be told that it needs an
    // item.
    if (line.Help || line.Version)
        return parsed;
    if (!command) {
        parsed.Error = Texts::Txt(Texts::TxtCliNoCommand);
        return parsed;
    }
    parsed.Error = CheckArguments(line, command->Arguments);
    return parsed;
}

} // namespace Cli
