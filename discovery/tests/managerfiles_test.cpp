// SPDX-License-Identifier: MIT
#include "managerfiles.h"
#include "smallfile.h"
#include "vdf.h"

#include "fakehome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Discovery;
namespace fs = std::filesystem;

namespace {

// Feeds literal text to the readers of the files Wine managers leave behind: Steam's VDF, the YAML
// of Lutris and Bottles, and Heroic's JSON. Text that is broken or nested absurdly deep must come
// back as an empty result, not as a crash or a partial answer. The table tests run one reader over
// many rows and print the row's name on a mismatch; Strings turns paths into text so that they
// compare with such rows. Only the ReadSmallFile test works on real files, below a fake home.
std::vector<std::string> Strings(const std::vector<fs::path>& paths)
{
    std::vector<std::string> out;
    for (const fs::path& path : paths)
        out.push_back(path.string());
    return out;
}

TEST(SteamLibraryPaths, BothFormsCommentsEscapesAndConditions)
{
    struct TCase {
        const char* Name;
        // Held as a std::string because the binary junk row starts with a NUL byte: its length of
        // 5 is passed along, where a plain C string would end at once and only repeat the empty
        // row.
        std::string Vdf;
        std::vector<std::string> Paths;
    };
    // A library is either a block with a path or, in the older form, a numbered key with the path
    // as its value; other keys such as TimeNextStatsReport must not be taken for one. A text that
    // fails to parse gives nothing at all: the unclosed block has already named /mnt/a when the
    // input ends, yet no path is expected.
    const TCase cases[] = {
        { "current form",
            "\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\t\"-123\"\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/"
            "u/.local/"
            "share/"
            "Steam\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"0\"\n\t\t}\n\t}\n\t\"1\"\n\t{"
            "\n\t\t\"path\"\t\t\"/"
            "mnt/Steam Library\"\n\t}\n}\n",
            { "/home/u/.local/share/Steam", "/mnt/Steam Library" } },
        { "older form, other capitals",
            "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t\"1\"\t\t\"/mnt/"
            "games\"\n}\n",
            { "/mnt/games" } },
        { "comments, escapes, bare words, a condition",
            "// written by hand\nlibraryfolders {\n \"1\" { path \"/mnt/a \\\"b\\\"\\\\c\" [$LINUX] } // "
            "one\n}\n",
            { "/mnt/a \"b\"\\c" } },
        { "an unclosed block", "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/a\"\n", {} },
        { "an unclosed string", "\"libraryfolders\" { \"1\" { \"path\" \"/mnt/a } }", {} },
        { "a key without value", "\"libraryfolders\" { \"1\" }", {} },
        { "a closing brace too many", "\"libraryfolders\" { } }", {} },
        { "empty", "", {} },
        { "binary junk", std::string("\0\x01\xff{{", 5), {} },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Strings(SteamLibraryPaths(c.Vdf)), c.Paths) << c.Name;
}

TEST(SteamLibraryPaths, HostileNestingIsRefusedNotFollowed)
{
    std::string deep = "\"libraryfolders\" ";
    // Each round makes a new block the value of the previous key, 100000 levels deep and none
    // closed. A parser that recursed without a limit would run out of stack here.
    for (int i = 0; i < 100000; ++i)
        deep += "{ \"k\" ";
    EXPECT_TRUE(SteamLibraryPaths(deep).empty());
    // An empty list could also mean that no library was named, so the parser is asked directly
    // whether it refuses the text.
    EXPECT_FALSE(Vdf::Parse(deep));
}

TEST(SteamAppName, FromTheManifest)
{
    // The key is spelled Name here and name in the discovery test's manifest; both must be found.
    EXPECT_EQ(SteamAppName("\"AppState\"\n{\n\t\"appid\"\t\t\"1234\"\n\t\"Name\"\t\t\"Room Planner\"\n}\n"),
        "Room Planner");
    EXPECT_FALSE(SteamAppName("\"AppState\"\n{\n\t\"appid\"\t\t\"1234\"\n}\n"));
    EXPECT_FALSE(SteamAppName("\"AppState\"\n{\n"));
}

TEST(YamlValues, TheFewValuesRead)
{
    struct TCase {
        const char* Name;
        // A function pointer lets the three YAML readers share one table, each row naming the
        // reader it tries.
        std::optional<std::string> (*Read)(std::string_view);
        std::string Yml;
        std::optional<std::string> Value;
    };
    // The expected values follow YAML's own rules: \xE4 in double quotes is the code point U+00E4,
    // so two UTF-8 bytes come out, and a line break inside quotes folds to one space. An empty
    // name and a null one (~) both count as no name, and a list where text or a map belongs gives
    // nothing.
    const TCase cases[] = {
        { "lutris prefix", LutrisGamePrefix,
            "game:\n  exe: a.exe\n  prefix: /home/u/Games/planner\nsystem: {}\n", "/home/u/Games/planner" },
        { "lutris prefix quoted with escapes", LutrisGamePrefix,
            "game:\n  prefix: \"/home/u/Spiele/R\\xE4ume\"\n", "/home/u/Spiele/R\xc3\xa4ume" },
        { "lutris prefix folded", LutrisGamePrefix, "game:\n  prefix: '/home/u/a\n    b'\n", "/home/u/a b" },
        { "lutris prefix in flow style", LutrisGamePrefix, "game: {prefix: /p}\n", "/p" },
        { "lutris without prefix", LutrisGamePrefix, "game:\n  exe: a.exe\n", std::nullopt },
        { "lutris prefix not text", LutrisGamePrefix, "game:\n  prefix: [a, b]\n", std::nullopt },
        { "lutris game is a list", LutrisGamePrefix, "game:\n- prefix: /p\n", std::nullopt },
        { "lutris broken", LutrisGamePrefix, "game: {prefix: [\n", std::nullopt },
        { "bottle name", BottleName, "Arch: win64\nName: My Bottle\nPath: My-Bottle\n", "My Bottle" },
        { "bottle name empty", BottleName, "Name: ''\n", std::nullopt },
        { "bottle name is null", BottleName, "Name: ~\n", std::nullopt },
        { "not a map", BottleName, "- Name\n", std::nullopt },
        { "custom bottles path", BottlesCustomPath, "custom_bottles_path: /mnt/bottles\nnotes: {}\n",
            "/mnt/bottles" },
        { "no custom bottles path", BottlesCustomPath, "notes: {}\n", std::nullopt },
        { "binary junk", BottlesCustomPath, std::string("\0\x01\xff:[{", 6), std::nullopt },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Read(c.Yml), c.Value) << c.Name;
}

TEST(HeroicSettings, TheWinePrefixOfEachGame)
{
    struct TCase {
        const char* Name;
        std::string Json;
        std::vector<std::string> Prefixes;
    };
    // Prefixes come in the order of the file, not sorted by key: b stands before a. A leading ~ is
    // handed on as written, so expanding it is left to the caller.
    const TCase cases[] = {
        { "one game", R"({"abc": {"winePrefix": "/home/u/Games/Heroic/Prefixes/x", "wineVersion": {}}})",
            { "/home/u/Games/Heroic/Prefixes/x" } },
        { "two games, in order", R"({"b": {"winePrefix": "/b"}, "a": {"winePrefix": "~/a"}})",
            { "/b", "~/a" } },
        { "escapes", R"({"a": {"winePrefix": "/R\u00e4ume"}})", { "/R\xc3\xa4ume" } },
        { "no prefix, an empty one, not text",
            R"({"a": {}, "b": {"winePrefix": ""}, "c": {"winePrefix": 1}})", {} },
        { "not an object", R"(["winePrefix"])", {} },
        { "broken", R"({"a": {"winePrefix": )", {} },
        { "hostile nesting", std::string(100000, '['), {} },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HeroicWinePrefixes(c.Json), c.Prefixes) << c.Name;
}

TEST(YamlValues, HostileNestingIsRefused)
{
    EXPECT_FALSE(LutrisGamePrefix(std::string(100000, '[')));
    // The anchor and the mix of both bracket kinds take the parser down another path than the
    // plain row of brackets above.
    EXPECT_FALSE(BottleName("a: &x [" + std::string(50000, '{')));
}

TEST(ReadSmallFile, OnlyRegularFilesUpToTheLimit)
{
    FakeHome::THome home;
    home.Write("small", "12345");
    home.Write("large", std::string(100, 'x'));
    home.MakeFifo("fifo");
    home.MakeDir("dir");
    // The limit is inclusive: 5 bytes pass with a limit of 5, while the 100 bytes below fail with
    // 99.
    EXPECT_EQ(ReadSmallFile(home.Root() / "small", 5), "12345");
    EXPECT_FALSE(ReadSmallFile(home.Root() / "large", 99));
    EXPECT_FALSE(ReadSmallFile(home.Root() / "fifo", 99)); // returns at once, no writer needed
    EXPECT_FALSE(ReadSmallFile(home.Root() / "dir", 99));
    EXPECT_FALSE(ReadSmallFile(home.Root() / "missing", 99));
    // The device reports a size of 0, so a size check alone would let it through.
    EXPECT_FALSE(ReadSmallFile("/dev/zero", 99));
}

} // namespace
