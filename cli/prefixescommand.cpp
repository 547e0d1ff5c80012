// SPDX-License-Identifier: MIT
#include "prefixescommand.h"

#include "exitcodes.h"

#include "clitexts.h"
#include "output.h"
#include "texts.h"
#include "textutil.h"

#include <cstdio>
#include <string>

namespace Cli {

namespace {

// A stable word per state, for scripts reading the text lines.
const char* StateWord(Discovery::TPlannerState state)
{
    // Every state has its case and there is no default, so "?" appears only for a value without a
    // word here.
    switch (state) {
    case Discovery::TPlannerState::Installed:
        return "planner";
    case Discovery::TPlannerState::NotInstalled:
        return "no-planner";
    case Discovery::TPlannerState::HiveUnreadable:
        return "hive-unreadable";
    case Discovery::TPlannerState::HiveBroken:
        return "hive-broken";
    case Discovery::TPlannerState::HiveTooLarge:
        return "hive-too-large";
    }
    return "?";
}

// UTF-8 text (names and folders from the home) for a terminal: control characters,
// which a folder name may hold, shown as \xNN.
std::string ShownUtf8(const std::string& text)
{
    std::string shown;
    // The byte must be compared unsigned. Where char is signed, the bytes of é (C3 A9) are
    // negative and would pass as less than 0x20, so every letter outside ASCII would be escaped.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // An escape takes four characters and the terminator, so it fits: a line break (0x0a)
            // becomes \x0a.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// The prefixes command and the error for several prefixes both use this, so a candidate has the
// same members in either document.
TJson CandidateJson(const Discovery::TCandidate& candidate)
{
    return TJson {
        { "manager", Discovery::ManagerName(candidate.Manager) },
        { "name", JsonUtf8(candidate.Name) },
        { "path", JsonUtf8(candidate.Path.string()) },
        { "holdsPlanner", candidate.HoldsPlanner() },
        { "state", StateWord(candidate.State) },
    };
}

TJson SearchedJson(const std::vector<Discovery::TSearchedPlace>& places)
{
    TJson searched = TJson::array();
    for (const Discovery::TSearchedPlace& place : places)
        searched.push_back(TJson { { "manager", Discovery::ManagerName(place.Manager) },
            { "path", JsonUtf8(place.Path.string()) } });
    return searched;
}

} // namespace

// The JSON document has both lists even when they are empty, while the text form names the
// searched places only when no prefix was found. Finding none is an answer, not a failure: the
// exit code stays kExitDone.
int PrefixesCommand(TReporter& reporter)
{
    const Discovery::TDiscovery found = Discovery::DiscoverPrefixes(Discovery::THome::FromEnvironment());
    if (reporter.Json()) {
        TJson prefixes = TJson::array();
        for (const Discovery::TCandidate& candidate : found.Candidates)
            prefixes.push_back(CandidateJson(candidate));
        reporter.Document(TJson { { "prefixes", prefixes }, { "searched", SearchedJson(found.Searched) } });
        return kExitDone;
    }
    if (found.Candidates.empty()) {
        const std::string home = Discovery::THome::FromEnvironment().Home.string();
        reporter.Message(Texts::Txt(Texts::TxtCliNoPrefix));
        // The places are UTF-8, from the home's paths, and are converted to match the CP1252 texts
        // they are joined to.
        reporter.Message(Texts::Txt(Texts::TxtSearchedIn) + " "
            + Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(found.Searched, home)));
    }
    // ShownUtf8 escapes TABs and line breaks in names and paths, so each candidate stays one line
    // of four fields.
    for (const Discovery::TCandidate& candidate : found.Candidates)
        reporter.Out() << Discovery::ManagerName(candidate.Manager) << '\t' << ShownUtf8(candidate.Name)
                       << '\t' << ShownUtf8(candidate.Path.string()) << '\t' << StateWord(candidate.State)
                       << '\n';
    return kExitDone;
}

int FailForSeveralPrefixes(const Discovery::TSelection& selection, TReporter& reporter)
{
    // The same choices are reported twice: as "candidates" in the details handed to Fail, and as
    // plain lines afterwards.
    TJson candidates = TJson::array();
    for (const Discovery::TCandidate& candidate : selection.Choices)
        candidates.push_back(CandidateJson(candidate));
    const int code = reporter.Fail(
        kExitUsage, Texts::Txt(Texts::TxtCliSeveralPrefixes), TJson { { "candidates", candidates } });
    // These lines are written in JSON mode too. They go to the error stream, which keeps them out
    // of a document on standard output.
    for (const Discovery::TCandidate& candidate : selection.Choices)
        reporter.Err() << "  " << ShownUtf8(candidate.Path.string()) << "  ("
                       << Discovery::ManagerName(candidate.Manager) << ", " << ShownUtf8(candidate.Name)
                       << ")\n";
    return code;
}

// A problem with the hive is reported first and alone: the list of searched places would not help
// when the hive was found but cannot be used. Otherwise the places follow the error, and both
// paths return the code that Fail gives.
int FailWithoutInstallation(
    const Discovery::TSelection& selection, const TInstallation& installation, TReporter& reporter)
{
    const std::string home = Discovery::THome::FromEnvironment().Home.string();
    // A hive that exists but is unusable is named with its reason, as the window does.
    if (!installation.HiveProblem().empty())
        return reporter.Fail(kExitNoInstallation, installation.HiveProblem(),
            TJson { { "prefix", JsonUtf8(installation.Prefix().Root().string()) } });
    const int code = reporter.Fail(kExitNoInstallation, Texts::Txt(Texts::TxtNoInstallation),
        TJson { { "prefix", JsonUtf8(installation.Prefix().Root().string()) },
            { "searched", SearchedJson(selection.Searched) } });
    reporter.Message(Texts::Txt(Texts::TxtSearchedIn) + " "
        + Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(selection.Searched, home)));
    return code;
}

} // namespace Cli
