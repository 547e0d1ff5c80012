// SPDX-License-Identifier: MIT
#include "prefixdiscovery.h"

#include "fakehome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Discovery;
namespace fs = std::filesystem;

namespace {

// Builds a fake home with prefixes of each manager, runs the discovery over it and compares
// candidates and searched places in their exact order. The fixture writes the tree and points HOME
// and the XDG variables at it before its tests call THome::FromEnvironment. The two plain
// Discovery tests hand THome::Below a root of their own instead, and the last test asks
// CheckPrefix about single hives. StateName gives the states as words, so that a failed comparison
// can be read.
std::string StateName(TPlannerState state)
{
    switch (state) {
    case TPlannerState::Installed:
        return "Installed";
    case TPlannerState::NotInstalled:
        return "NotInstalled";
    case TPlannerState::HiveUnreadable:
        return "HiveUnreadable";
    case TPlannerState::HiveBroken:
        return "HiveBroken";
    case TPlannerState::HiveTooLarge:
        return "HiveTooLarge";
    }
    return "?";
}

// One expected candidate, compared with the found one at the same index; Path is joined to the
// fake root only when comparing.
struct TExpected {
    TManager Manager;
    std::string Name;
    std::string Path; // below the fake root
    TPlannerState State;
};

// One prefix per manager at each of its places, some holding the planner, and the files
// that lead elsewhere or are broken.
class FakeHomeDiscovery : public testing::Test {
protected:
    // Runs before each TEST_F on a new fixture object. The flag given to Prefix says whether the
    // hive holds the planner, and so whether Installed or NotInstalled is expected for it later.
    void SetUp() override
    {
        const FakeHome::THome& h = home;
        h.Prefix("home/.wine", true);
        h.Prefix("data/wineprefixes/tricks", false);
        h.Write("data/wineprefixes/notes.txt", "a file, no prefix");

        // Bottles: the bottle's own name from bottle.yml, quoted as Python's dumper quotes
        // a name with a colon and an umlaut; a custom bottles folder named in data.yml.
        h.Prefix("data/bottles/bottles/office", true);
        h.Write("data/bottles/bottles/office/bottle.yml", "Name: \"B\\xFCro: Planer\"\nArch: win64\n");
        // The path is put together at run time because it must name the folder below this test's
        // root. Only this entry leads the search to mnt/bottles.
        h.Write(
            "data/bottles/data.yml", "custom_bottles_path: " + (h.Root() / "mnt/bottles").string() + "\n");
        // A hive that does not parse still makes a candidate, with the state HiveBroken. There is
        // no bottle.yml beside it, so the folder's name, extra, is expected.
        h.Hive("mnt/bottles/extra", "this is not a registry file\n");
        h.Prefix("home/.var/app/com.usebottles.bottles/data/bottles/bottles/flat", false);
        // The broken YAML must cost only the name: the bottle is still listed, under its folder's
        // name, flat.
        h.Write(
            "home/.var/app/com.usebottles.bottles/data/bottles/bottles/flat/bottle.yml", "Name: [broken\n");

        // Lutris: a game file whose prefix lies outside every place, an older one below the
        // configuration folder naming a folder of ~/Games (found once, by its game file),
        // a broken one, and ~/Games itself.
        h.Prefix("elsewhere/planner-prefix", true);
        // The game's name is taken from the file name without its trailing number:
        // room-planner-1700000000.yml is expected as room-planner.
        h.Write("data/lutris/games/room-planner-1700000000.yml",
            "game:\n  exe: drive_c/Plansmith/plansmith.exe\n  prefix: "
                + (h.Root() / "elsewhere/planner-prefix").string() + "\nwine:\n  version: lutris-7.2\n");
        h.Write("data/lutris/games/broken-1.yml", "game: {prefix: [\n");
        // No folder is made for this relative prefix, and no candidate is expected from it.
        h.Write("data/lutris/games/relative-2.yml", "game:\n  prefix: Games/relative\n");
        // The ~ has to be expanded to the home for this to meet the folder made below. As game
        // files are searched before ~/Games, the expected name is old-game, from the file, and not
        // oldgame, from the folder.
        h.Write("home/.config/lutris/games/old-game-1600000000.yml", "game:\n  prefix: ~/Games/oldgame\n");
        h.Prefix("home/Games/oldgame", false);
        h.Prefix("home/Games/lutris-plain", false);
        // A folder without a user.reg is no candidate, so this one must not appear.
        h.MakeDir("home/Games/native-game");
        // Lutris as a Flatpak keeps its game files below its own folder.
        h.Write("home/.var/app/net.lutris.Lutris/data/lutris/games/flat-game-1700000001.yml",
            "game:\n  prefix: ~/Games/flatlutris\n");
        h.Prefix("home/Games/flatlutris", true);

        // Heroic: its default prefixes (the newer default/ level and the older one), and
        // a game's settings naming a Proton prefix elsewhere (Wine's files in pfx/); the
        // Flatpak's settings name a default prefix again (found once), and one is broken.
        h.Prefix("home/Games/Heroic/Prefixes/default/Planner Game", true);
        // Searching this older level also meets the folder default, which has no user.reg of its
        // own and must not be listed as a prefix.
        h.Prefix("home/Games/Heroic/Prefixes/Old", false);
        // The settings name the folder above pfx. The candidate's path is expected to end in pfx,
        // but its name stays heroic-proton, as pfx would tell a user nothing.
        h.Write("home/.config/heroic/GamesConfig/abc123.json",
            "{\"abc123\": {\"autoInstallDxvk\": true, \"winePrefix\": \""
                + (h.Root() / "elsewhere/heroic-proton").string()
                + "\", \"wineVersion\": {\"type\": \"proton\"}}}");
        h.Prefix("elsewhere/heroic-proton/pfx", true);
        h.Write("home/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/x.json",
            "{\"x\": {\"winePrefix\": \"~/Games/Heroic/Prefixes/default/Planner Game\"}}");
        h.Write("home/.config/heroic/GamesConfig/broken.json", "{\"y\": {\"winePrefix\": ");

        h.Prefix("home/.PlayOnLinux/wineprefix/Plansmith", true);

        // Steam: libraryfolders.vdf names the main library and a second one; ~/.steam/steam
        // links to the main one, as Steam sets it up.
        h.Write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\""
                + (h.Root() / "home/.local/share/Steam").string()
                + "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"1234\"\t\t\"0\"\n\t\t}\n\t}\n\t\"1\"\n\t{"
                  "\n\t\t\"path\"\t\t\""
                + (h.Root() / "games/SteamLibrary").string() + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n");
        h.Prefix("home/.local/share/Steam/steamapps/compatdata/1234/pfx", false);
        // The manifest gives app 1234 its name, with the escaped quotes resolved to Room "Deluxe".
        // App 5678 in the second library has no manifest, so its number is expected as the name.
        h.Write("home/.local/share/Steam/steamapps/appmanifest_1234.acf",
            "\"AppState\"\n{\n\t\"appid\"\t\t\"1234\"\n\t\"name\"\t\t\"Room \\\"Deluxe\\\"\"\n}\n");
        h.MakeDir("home/.local/share/Steam/steamapps/compatdata/999"); // no pfx: never started
        h.Prefix("games/SteamLibrary/steamapps/compatdata/5678/pfx", true);
        h.Link((h.Root() / "home/.local/share/Steam").string(), "home/.steam/steam");
        h.Prefix(
            "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/42/pfx", false);
        // Steam as a snap.
        h.Prefix("home/snap/steam/common/.local/share/Steam/steamapps/compatdata/77/pfx", false);

        // CrossOver: a bottle, a link to it (found once), and a user.reg that is a FIFO,
        // which must not make the search wait for a writer.
        h.Prefix("home/.cxoffice/Planner", true);
        // The target is relative and so is resolved from the link's own folder, home/.cxoffice.
        h.Link("Planner", "home/.cxoffice/default");
        h.MakeFifo("home/.cxoffice/fifo/user.reg");

        // The data folder lies beside the home and not at its default place within it, so a search
        // that ignored XDG_DATA_HOME would miss the Bottles and Lutris files there.
        // XDG_CONFIG_HOME is unset to keep a value of the surrounding session out, which leaves
        // the default home/.config.
        setenv("HOME", (h.Root() / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (h.Root() / "data").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    FakeHome::THome home;
};

TEST_F(FakeHomeDiscovery, FindsEveryManagersPrefixesWithTheirNames)
{
    using enum TManager;
    using enum TPlannerState;
    // The order is part of the test: places in the order they are searched, and the entries of one
    // folder by name.
    const std::vector<TExpected> expected = {
        { Wine, ".wine", "home/.wine", Installed },
        { Winetricks, "tricks", "data/wineprefixes/tricks", NotInstalled },
        { Bottles, "B\xc3\xbcro: Planer", "data/bottles/bottles/office", Installed },
        { Bottles, "extra", "mnt/bottles/extra", HiveBroken },
        { Bottles, "flat", "home/.var/app/com.usebottles.bottles/data/bottles/bottles/flat", NotInstalled },
        { Lutris, "room-planner", "elsewhere/planner-prefix", Installed },
        { Lutris, "old-game", "home/Games/oldgame", NotInstalled },
        { Lutris, "flat-game", "home/Games/flatlutris", Installed },
        { Lutris, "lutris-plain", "home/Games/lutris-plain", NotInstalled },
        { Heroic, "Planner Game", "home/Games/Heroic/Prefixes/default/Planner Game", Installed },
        { Heroic, "Old", "home/Games/Heroic/Prefixes/Old", NotInstalled },
        { Heroic, "heroic-proton", "elsewhere/heroic-proton/pfx", Installed },
        { PlayOnLinux, "Plansmith", "home/.PlayOnLinux/wineprefix/Plansmith", Installed },
        { Steam, "Room \"Deluxe\"", "home/.local/share/Steam/steamapps/compatdata/1234/pfx", NotInstalled },
        { Steam, "5678", "games/SteamLibrary/steamapps/compatdata/5678/pfx", Installed },
        { Steam, "42", "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/42/pfx",
            NotInstalled },
        { Steam, "77", "home/snap/steam/common/.local/share/Steam/steamapps/compatdata/77/pfx",
            NotInstalled },
        { CrossOver, "Planner", "home/.cxoffice/Planner", Installed },
        { CrossOver, "fifo", "home/.cxoffice/fifo", HiveUnreadable },
    };

    const TDiscovery found = DiscoverPrefixes(THome::FromEnvironment());

    // ASSERT ends the test on a different count, because the loop below indexes the found list by
    // the length of the expected one.
    ASSERT_EQ(found.Candidates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TCandidate& candidate = found.Candidates[i];
        // Adds the row's path to each failure in this round, as the line number is the same for
        // all rows.
        SCOPED_TRACE(expected[i].Path);
        EXPECT_STREQ(ManagerName(candidate.Manager), ManagerName(expected[i].Manager));
        EXPECT_EQ(candidate.Name, expected[i].Name);
        EXPECT_EQ(candidate.Path, home.Root() / expected[i].Path);
        EXPECT_EQ(StateName(candidate.State), StateName(expected[i].State));
    }
    // Nine rows above are Installed; broken and unreadable hives do not count.
    EXPECT_EQ(found.WithPlanner().size(), 9u);
}

TEST_F(FakeHomeDiscovery, NamesEveryPlaceItSearched)
{
    const TDiscovery found = DiscoverPrefixes(THome::FromEnvironment());
    std::vector<std::string> searched;
    // Paths are made relative by their text alone, without following links, so home/.steam/steam
    // stays visible as a place of its own although it leads to the main library.
    for (const TSearchedPlace& place : found.Searched)
        searched.push_back(std::string(ManagerName(place.Manager)) + " "
            + place.Path.lexically_relative(home.Root()).string());
    // Folders that do not exist, such as data/Steam, are listed too. mnt/bottles and
    // games/SteamLibrary are here only because data.yml and libraryfolders.vdf name them, while
    // the single prefixes below elsewhere, named by game files, are no places.
    const std::vector<std::string> expected = {
        "Wine home/.wine",
        "winetricks data/wineprefixes",
        "Bottles data/bottles/bottles",
        "Bottles mnt/bottles",
        "Bottles home/.var/app/com.usebottles.bottles/data/bottles/bottles",
        "Lutris data/lutris/games",
        "Lutris home/.config/lutris/games",
        "Lutris home/.var/app/net.lutris.Lutris/data/lutris/games",
        "Lutris home/.var/app/net.lutris.Lutris/config/lutris/games",
        "Lutris home/Games",
        "Heroic home/Games/Heroic/Prefixes/default",
        "Heroic home/Games/Heroic/Prefixes",
        "Heroic home/.config/heroic/GamesConfig",
        "Heroic home/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig",
        "PlayOnLinux home/.PlayOnLinux/wineprefix",
        "Steam home/.local/share/Steam",
        "Steam data/Steam",
        "Steam home/.steam/steam",
        "Steam home/.var/app/com.valvesoftware.Steam/.local/share/Steam",
        "Steam home/snap/steam/common/.local/share/Steam",
        "Steam games/SteamLibrary",
        "CrossOver home/.cxoffice",
    };
    EXPECT_EQ(searched, expected);
}

TEST(Discovery, AnEmptyHomeHasNoCandidates)
{
    FakeHome::THome home;
    const TDiscovery found = DiscoverPrefixes(THome::Below(home.Root()));
    EXPECT_TRUE(found.Candidates.empty());
    // The places are reported although none of them exists, so a message can still say where the
    // search looked.
    EXPECT_FALSE(found.Searched.empty());
}

TEST(Discovery, ControlCharactersAndEndlessNamesStayOnOneLine)
{
    FakeHome::THome home;
    home.Prefix(".local/share/bottles/bottles/a", false);
    // The doubled backslashes leave \n and \t for the YAML parser, which turns them into a real
    // line break and a tab; each must then become one question mark.
    home.Write(".local/share/bottles/bottles/a/bottle.yml", "Name: \"two\\nlines\\ttab\"\n");
    home.Prefix(".local/share/bottles/bottles/b", false);
    // The name has 204 bytes: 199 times x, two for the umlaut and three times y. The umlaut takes
    // bytes 200 and 201, so a plain cut after 200 would keep half of it; the whole character has
    // to go, which leaves 199.
    home.Write(
        ".local/share/bottles/bottles/b/bottle.yml", "Name: " + std::string(199, 'x') + "\xc3\xa4yyy\n");
    const TDiscovery found = DiscoverPrefixes(THome::Below(home.Root()));
    // Both entries are indexed below, so a wrong count must stop the test here.
    ASSERT_EQ(found.Candidates.size(), 2u);
    EXPECT_EQ(found.Candidates[0].Name, "two?lines?tab");
    // Cut at 200 bytes, but not inside the umlaut's two bytes.
    EXPECT_EQ(found.Candidates[1].Name.size(), 199u);
    EXPECT_EQ(found.Candidates[1].Name.back(), 'x');
}

TEST(CheckPrefix, WhatTheHiveSays)
{
    FakeHome::THome home;
    // The planner's key is present with two of its values, which shows that finding the key alone
    // is not enough. Four backslashes in the source are two in the hive, where they stand for one.
    std::string withoutAgency(FakeHome::kHiveHeader);
    withoutAgency += "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n"
                     "\"ImportUNI\"=\"C:\\\\Import\"\n\"PathName\"=\"C:\\\\P\"\n";
    std::string emptyAgency(FakeHome::kPlannerSection);
    // Swaps the quoted path for an empty pair of quotes, so the value stays present but names no
    // directory. If the section no longer held this text, find would give npos and replace would
    // throw, so the case cannot pass on an unchanged section.
    emptyAgency.replace(emptyAgency.find("\"C:\\\\Programme\\\\Plansmith\\\\Agency\""),
        std::string_view("\"C:\\\\Programme\\\\Plansmith\\\\Agency\"").size(), "\"\"");
    struct TCase {
        const char* Name;
        std::string Hive;
        TPlannerState State;
    };
    // The wrong header stands above a complete planner section, so the header alone must decide
    // that the hive is broken.
    const TCase cases[] = {
        { "planner", std::string(FakeHome::kHiveHeader) + std::string(FakeHome::kPlannerSection),
            TPlannerState::Installed },
        { "no key", std::string(FakeHome::kHiveHeader) + std::string(FakeHome::kWineSection),
            TPlannerState::NotInstalled },
        { "a value missing", withoutAgency, TPlannerState::NotInstalled },
        { "an empty directory", std::string(FakeHome::kHiveHeader) + emptyAgency,
            TPlannerState::NotInstalled },
        { "wrong header", "WINE REGISTRY Version 1\n" + std::string(FakeHome::kPlannerSection),
            TPlannerState::HiveBroken },
        { "empty file", "", TPlannerState::HiveBroken },
    };
    for (const TCase& c : cases) {
        // Hive returns the prefix folder, named after the case, so the names in the table must
        // differ from each other.
        const fs::path prefix = home.Hive(c.Name, c.Hive);
        EXPECT_EQ(StateName(CheckPrefix(prefix)), StateName(c.State)) << c.Name;
    }

    // Here user.reg exists but is a folder, which must be told apart from a hive without the
    // planner.
    home.MakeDir("directory/user.reg");
    EXPECT_EQ(StateName(CheckPrefix(home.Root() / "directory")), "HiveUnreadable");
    // The link is there while its target is not; this too counts as unreadable, not as
    // NotInstalled.
    home.Link("/nonexistent/user.reg", "dangling/user.reg");
    EXPECT_EQ(StateName(CheckPrefix(home.Root() / "dangling")), "HiveUnreadable");
    // Sparse: no disk space taken, but far larger than any user hive.
    const fs::path huge = home.Hive("huge", "WINE REGISTRY Version 2\n") / "user.reg";
    // One byte over the limit is the smallest size that must be refused. The header written before
    // is the right one, so the size is what sets this hive apart.
    fs::resize_file(huge, kMaxHiveBytes + 1);
    EXPECT_EQ(StateName(CheckPrefix(home.Root() / "huge")), "HiveTooLarge");
}

} // namespace
