// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli's command line: global options, one sub-command with its own options and
// arguments, as the command table (commandtable.h) gives them. Parsing checks what each
// command takes; running it is clirunner's part.

#include "texts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Cli {

struct TCommandLine {
    std::string Command; // empty: none given
    std::vector<std::string> Arguments; // ITEMs, a bundle ID or a help topic (UTF-8)
    std::optional<std::string> Prefix;
    bool Json = false;
    bool Help = false; // --help, or the help command
    bool Version = false;
    bool Furniture = false;
    bool Gadgets = false;
    bool Yes = false;
    bool Diff = false;
};

struct TParsedCommandLine {
    TCommandLine Line;
    std::string Error; // CP1252; empty when the line is sound
};

// arguments without the program's name, UTF-8. Json is set whenever "--json" stands before
// a lone "--", also when the rest is not sound, so that a usage error is reported as JSON.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help of a command ("" for the program's own); nothing for an unknown name.
const Texts::TTextTable* CommandHelp(std::string_view command);

} // namespace Cli
