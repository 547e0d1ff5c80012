// SPDX-License-Identifier: MIT
#pragma once

// Which prefix a program works on: the one given on its command line, else $WINEPREFIX,
// else the one prefix that discovery finds holding the planner. Several such prefixes are
// for the user to choose from; none leaves the program without an installation.

#include "prefixdiscovery.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Discovery {

enum class TSelectionKind {
    Use, // work on Prefix
    Choose, // the user chooses among Choices
    NoneFound, // no installation: Prefix is Wine's default, Searched says where we looked
};

enum class TOrigin { CommandLine, Environment, Discovered };

struct TSelection {
    TSelectionKind Kind = TSelectionKind::NoneFound;
    TOrigin Origin = TOrigin::Discovered;
    std::filesystem::path Prefix;
    std::vector<TCandidate> Choices; // the candidates that hold the planner, for Choose
    std::vector<TSearchedPlace> Searched;
};

// commandLine: the --prefix argument; wineprefix: $WINEPREFIX (null or empty when unset).
// discover runs only when neither is given. A relative folder is taken from the current
// folder, as a user typing it means.
TSelection SelectPrefix(const std::optional<std::string>& commandLine, const char* wineprefix,
    const THome& home, const std::function<TDiscovery()>& discover);

// The same, with this process's $WINEPREFIX and discovery below home.
TSelection SelectPrefix(const std::optional<std::string>& commandLine, const THome& home);

// The places searched, for one line of a message (UTF-8): the folders ("~/.wine, ..."),
// or the managers' names each once ("Wine, Bottles, ...") when the folders would make a
// line longer than maxChars characters. A single folder longer than that is shortened in
// the middle.
std::string SearchedPlacesText(
    const std::vector<TSearchedPlace>& places, const std::filesystem::path& home, std::size_t maxChars = 100);

// "manager — name — path", the line that shows a candidate to the user (UTF-8).
std::string CandidateLine(const TCandidate& candidate, const std::filesystem::path& home);

} // namespace Discovery
