// SPDX-License-Identifier: MIT
#include "prefixselection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Discovery;
namespace fs = std::filesystem;

namespace {

// Checks how a prefix is selected and how places and candidates are put into words, with made-up
// candidates instead of a real search. SelectPrefix gets a discovery function that returns fixed
// results and records that it was called, so the tests see both the choice and whether a search
// was needed. The text functions are compared with exact UTF-8 strings.
TCandidate Candidate(TManager manager, const char* name, const char* path, bool planner)
{
    return { manager, name, path, planner ? TPlannerState::Installed : TPlannerState::NotInstalled };
}

TEST(SelectPrefix, CommandLineThenEnvironmentThenDiscovery)
{
    const TCandidate bottle
        = Candidate(TManager::Bottles, "Office", "/h/.local/share/bottles/bottles/Office", true);
    const TCandidate steam = Candidate(TManager::Steam, "Game", "/h/steam/pfx", true);
    const TCandidate empty = Candidate(TManager::Wine, ".wine", "/h/.wine", false);
    // Found is what the discovery function would return, also in cases where it must not be
    // called; Choices is the expected number of choices, and Discovers whether the function runs.
    struct TCase {
        const char* Name;
        std::optional<std::string> CommandLine;
        const char* Environment;
        std::vector<TCandidate> Found;
        TSelectionKind Kind;
        TOrigin Origin;
        fs::path Prefix;
        std::size_t Choices;
        bool Discovers;
    };
    using enum TSelectionKind;
    using enum TOrigin;
    // With three candidates of which two hold the planner, the user gets 2 choices and Prefix
    // stays empty. When none holds it, Prefix is /h/.wine whether or not discovery found that
    // folder. An explicitly given prefix is used even without the planner.
    const TCase cases[] = {
        { "--prefix wins over all", "/p/given", "/p/env", { bottle, steam }, Use, CommandLine, "/p/given", 0,
            false },
        { "--prefix names a prefix without the planner", "/h/.wine", nullptr, { bottle }, Use, CommandLine,
            "/h/.wine", 0, false },
        { "--prefix relative", "rel/x", nullptr, {}, Use, CommandLine, fs::current_path() / "rel/x", 0,
            false },
        { "WINEPREFIX next", std::nullopt, "/p/env", { bottle, steam }, Use, Environment, "/p/env", 0,
            false },
        { "empty WINEPREFIX counts as unset", std::nullopt, "", { bottle }, Use, Discovered, bottle.Path, 0,
            true },
        { "one candidate with the planner", std::nullopt, nullptr, { empty, steam }, Use, Discovered,
            steam.Path, 0, true },
        { "several: the user chooses", std::nullopt, nullptr, { bottle, empty, steam }, Choose, Discovered,
            "", 2, true },
        { "none with the planner", std::nullopt, nullptr, { empty }, NoneFound, Discovered, "/h/.wine", 0,
            true },
        { "nothing found", std::nullopt, nullptr, {}, NoneFound, Discovered, "/h/.wine", 0, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stays false unless SelectPrefix calls the function, which shows that a given prefix
        // skips the search.
        bool discovered = false;
        const TSelection selection = SelectPrefix(c.CommandLine, c.Environment, THome::Below("/h"), [&] {
            discovered = true;
            return TDiscovery { c.Found,
                { { TManager::Wine, "/h/.wine" }, { TManager::Steam, "/h/steam" } } };
        });
        EXPECT_EQ(selection.Kind, c.Kind);
        EXPECT_EQ(selection.Origin, c.Origin);
        EXPECT_EQ(selection.Prefix, c.Prefix);
        EXPECT_EQ(selection.Choices.size(), c.Choices);
        EXPECT_EQ(discovered, c.Discovers);
        for (const TCandidate& choice : selection.Choices)
            EXPECT_TRUE(choice.HoldsPlanner());
        // The message names where the program looked: the one folder given, or every place.
        EXPECT_EQ(selection.Searched.size(), c.Discovers ? 2u : 1u);
    }
}

TEST(SearchedPlacesText, FoldersOrTheManagersNamesWhenLong)
{
    const fs::path home = "/home/u";
    const std::vector<TSearchedPlace> few = { { TManager::Wine, "/home/u/.wine" },
        { TManager::Winetricks, "/home/u/.local/share/wineprefixes" } };
    EXPECT_EQ(SearchedPlacesText(few, home), "~/.wine, ~/.local/share/wineprefixes");

    // With these four the folders would take 120 characters, over the default limit of 100, so the
    // managers' names are expected, with Bottles and Steam once each although they have two
    // places.
    std::vector<TSearchedPlace> many = few;
    many.push_back({ TManager::Bottles, "/home/u/.local/share/bottles/bottles" });
    many.push_back({ TManager::Bottles, "/mnt/bottles" });
    many.push_back({ TManager::Steam, "/home/u/.local/share/Steam" });
    many.push_back({ TManager::Steam, "/home/u/.steam/steam" });
    EXPECT_EQ(SearchedPlacesText(many, home), "Wine, winetricks, Bottles, Steam");

    // A home that is only a prefix of another folder's name is no home of it.
    EXPECT_EQ(SearchedPlacesText({ { TManager::Wine, "/home/user2/.wine" } }, home), "/home/user2/.wine");
    const std::string longFolder = "/mnt/" + std::string(60, 'a') + "\xc3\xa4" + std::string(60, 'b');
    // The folder has 126 characters. A limit of 21 leaves 10 at the start, the ellipsis and 10 at
    // the end; the ellipsis counts as one character although it takes three bytes.
    const std::string shortened = SearchedPlacesText({ { TManager::Wine, longFolder } }, home, 21);
    // The literal is split because a hex escape takes all hex digits that follow, and b is one:
    // \xa6bbb would be read as a single escape.
    EXPECT_EQ(shortened,
        "/mnt/aaaaa\xe2\x80\xa6"
        "bbbbbbbbbb");
}

TEST(CandidateLine, ManagerNameAndFolder)
{
    EXPECT_EQ(CandidateLine(Candidate(TManager::Lutris, "room-planner", "/home/u/Games/rp", true), "/home/u"),
        "Lutris \xe2\x80\x94 room-planner \xe2\x80\x94 ~/Games/rp");
}

} // namespace
