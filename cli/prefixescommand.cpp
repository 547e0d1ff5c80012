// SPDX-License-Identifier: MIT
#include "prefixescommand.h"

#include "exitcodes.h"

#include "texts.h"
#include "textutil.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <string>

namespace Cli {

namespace {

// A stable word per state, for scripts reading the text lines.
const char* StateWord(Discovery::TPlannerState state)
{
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
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

QString JsonUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject CandidateJson(const Discovery::TCandidate& candidate)
{
    return QJsonObject {
        { "manager", QString::fromLatin1(Discovery::ManagerName(candidate.Manager)) },
        { "name", JsonUtf8(candidate.Name) },
        { "path", JsonUtf8(candidate.Path.string()) },
        { "holdsPlanner", candidate.HoldsPlanner() },
        { "state", QString::fromLatin1(StateWord(candidate.State)) },
    };
}

QJsonArray SearchedJson(const std::vector<Discovery::TSearchedPlace>& places)
{
    QJsonArray searched;
    for (const Discovery::TSearchedPlace& place : places)
        searched.append(
            QJsonObject { { "manager", QString::fromLatin1(Discovery::ManagerName(place.Manager)) },
                { "path", JsonUtf8(place.Path.string()) } });
    return searched;
}

} // namespace

int PrefixesCommand(TReporter& reporter)
{
    const Discovery::TDiscovery found = Discovery::DiscoverPrefixes(Discovery::THome::FromEnvironment());
    if (reporter.Json()) {
        QJsonArray prefixes;
        for (const Discovery::TCandidate& candidate : found.Candidates)
            prefixes.append(CandidateJson(candidate));
        reporter.Document(
            QJsonObject { { "prefixes", prefixes }, { "searched", SearchedJson(found.Searched) } });
        return kExitDone;
    }
    if (found.Candidates.empty()) {
        const std::string home = Discovery::THome::FromEnvironment().Home.string();
        reporter.Message("no Wine prefix found");
        reporter.Message(Texts::Txt(Texts::TxtSearchedIn) + " "
            + Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(found.Searched, home)));
    }
    for (const Discovery::TCandidate& candidate : found.Candidates)
        reporter.Out() << Discovery::ManagerName(candidate.Manager) << '\t' << ShownUtf8(candidate.Name)
                       << '\t' << ShownUtf8(candidate.Path.string()) << '\t' << StateWord(candidate.State)
                       << '\n';
    return kExitDone;
}

int FailForSeveralPrefixes(const Discovery::TSelection& selection, TReporter& reporter)
{
    QJsonArray candidates;
    for (const Discovery::TCandidate& candidate : selection.Choices)
        candidates.append(CandidateJson(candidate));
    const int code
        = reporter.Fail(kExitUsage, "several Wine prefixes hold the planner; name one with --prefix DIR:",
            QJsonObject { { "candidates", candidates } });
    for (const Discovery::TCandidate& candidate : selection.Choices)
        reporter.Err() << "  " << ShownUtf8(candidate.Path.string()) << "  ("
                       << Discovery::ManagerName(candidate.Manager) << ", " << ShownUtf8(candidate.Name)
                       << ")\n";
    return code;
}

int FailWithoutInstallation(
    const Discovery::TSelection& selection, const TInstallation& installation, TReporter& reporter)
{
    const std::string home = Discovery::THome::FromEnvironment().Home.string();
    // A hive that exists but is unusable is named with its reason, as the window does.
    if (!installation.HiveProblem().empty())
        return reporter.Fail(kExitNoInstallation, installation.HiveProblem(),
            QJsonObject { { "prefix", JsonUtf8(installation.Prefix().Root().string()) } });
    const int code = reporter.Fail(kExitNoInstallation, Texts::Txt(Texts::TxtNoInstallation),
        QJsonObject { { "prefix", JsonUtf8(installation.Prefix().Root().string()) },
            { "searched", SearchedJson(selection.Searched) } });
    reporter.Message(Texts::Txt(Texts::TxtSearchedIn) + " "
        + Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(selection.Searched, home)));
    return code;
}

} // namespace Cli
