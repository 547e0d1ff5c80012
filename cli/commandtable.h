// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli's commands, one row each: the name, its help, the options and arguments it
// takes, what it needs before it runs and its handler. The parser adds one sub-command per
// row and the runner dispatches through the row, so a new command is a row and a handler.

#include "commandline.h"
#include "installation.h"
#include "reporter.h"

#include "texts.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace Cli {

// What a command takes besides its options.
enum class TArguments : std::uint8_t {
    None,
    OneItem,
    SomeItems, // at least one
    Any,
    HelpTopic, // nothing or one command name
};

// What is made ready before the handler runs.
enum class TNeeds : std::uint8_t {
    Nothing,
    Installation, // the prefix chosen, unsettled runs settled, the installation found
    Items, // and then every ITEM resolved
};

struct TCommandRun {
    const TCommandLine& Line;
    TReporter& Reporter;
    TInstallation* Installation = nullptr; // with TNeeds::Installation and Items
    const std::vector<TListedItem>* Items = nullptr; // with TNeeds::Items: at least one
};

struct TCommand {
    const char* Name;
    const Texts::TTextTable* Help;
    TArguments Arguments;
    // Adds the command's own options to its sub-command, storing into the line; null: none.
    void (*AddOptions)(CLI::App& command, TCommandLine& line);
    TNeeds Needs;
    int (*Run)(const TCommandRun& run);
};

// The commands in the order the help lists them.
std::span<const TCommand> Commands();

// The row of a command; null for an unknown name.
const TCommand* FindCommand(std::string_view name);

} // namespace Cli
