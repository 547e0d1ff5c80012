// SPDX-License-Identifier: MIT
#pragma once

// One run's output: text lines on standard output or one JSON document there, messages on
// standard error; and the pieces every command prints the same way.

#include "cliconsole.h"
#include "installation.h"
#include "itemreport.h"
#include "output.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Cli {

class TReporter final {
public:
    TReporter(TConsole& console, bool json)
        : console_(console)
        , json_(json)
    {
    }

    bool Json() const { return json_; }
    TConsole& Console() { return console_; }
    std::ostream& Out() { return console_.Out; }
    std::ostream& Err() { return console_.Err; }

    // A message on standard error, CP1252 text.
    void Message(std::string_view cp1252);

    // Prints document with "format" (the documents' version, doc/json.md) as its first
    // member.
    void Document(const TJson& document);

    // A failure: the message on standard error and, for --json, a document that says it.
    // Returns code.
    int Fail(int code, std::string_view cp1252, const TJson& details = TJson::object());

private:
    TConsole& console_;
    bool json_ = false;
};

TJson ItemJson(const TListedItem& listed);
// kind TAB value name TAB "display text", for a terminal.
std::string ItemLine(const TListedItem& listed);
TJson BlockRefsJson(const std::vector<TBlockRef>& refs);
std::string BlockRefsText(const std::vector<TBlockRef>& refs);

// Resolves every ITEM (UTF-8 from the command line) before anything is done. An unknown
// or ambiguous one is reported with its candidates and gives nothing.
std::optional<std::vector<TListedItem>> ResolveAll(
    TInstallation& installation, const std::vector<std::string>& texts, TReporter& reporter);

// The version of the JSON documents (doc/json.md): raised when a member changes meaning
// or goes, not when one is added.
inline constexpr int kJsonFormat = 1;

} // namespace Cli
