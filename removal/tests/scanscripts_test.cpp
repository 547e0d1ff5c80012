// SPDX-License-Identifier: MIT
// ScanScripts and StripScript on script files in a small Wine prefix.

#include "scriptscan.h"

#include "fileerror.h"
#include "inputfile.h"
#include "prefixfixture.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using TestSupport::TPrefixFixture;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kImportDir = "C:\\Import\\";

std::string Tex(const std::string& texture, const std::string& surface)
{
    return "  __furntex(\"" + texture + "\"),\"" + surface + "\",0);\n";
}

std::string Block(const std::string& name, const std::string& body)
{
    return "function " + name + "()\n" + body + "furnend()\n";
}

struct TScan {
    Removal::TScanResult Result {};
    int MessageCalls = 0;
    Strings Surfaces, Jpegs, Bmps, Previews;
};

TScan Scan(const TPrefixFixture& fx, const std::string& blockName)
{
    TScan s;
    Removal::TAssetLists lists;
    lists.Surfaces = { "stale.srf" };
    lists.Jpegs = { "stale.jpg" };
    lists.Bmps = { "stale.bmp" };
    s.Result
        = Removal::ScanScripts(fx.FileSystem(), kImportDir, blockName, lists, [&s] { ++s.MessageCalls; });
    s.Surfaces = lists.Surfaces.Strings();
    s.Jpegs = lists.Jpegs.Strings();
    s.Bmps = lists.Bmps.Strings();
    s.Previews = std::move(lists.Previews);
    return s;
}

TEST(ScanScriptsTest, RemovesTheBlockBetweenTwoOthersByteForByte)
{
    TPrefixFixture fx;
    // Mixed line ends on input; CR LF after every line on output. TABs outside bodies turn
    // into blanks, except on the last line; body lines stay as they were.
    const auto file = fx.Write("Import/Moebel{1}.uni",
        "; intro\tcomment\r\n"
        "function furnOther1()\n"
        "\t__furntex(\"a.jpg\"),\"s1\",0);\r"
        "furnend();\r\n"
        "\t\n"
        "\tFUNCTION furnItem ( )\r\n"
        "  __furntex(\"b\"),\"s2\",0);\n"
        "\troomaddtexmat(\"c.jpg\"),\"s2\",0);\n"
        "furnend()\n"
        "function servOther2()\n"
        "\troomaddtexmat(\"c.bmp\"),\"s3\",0);\n"
        "FurnEnd();\n"
        "last\tline");
    const auto s = Scan(fx, "Item");
    EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
    EXPECT_EQ(TestSupport::ReadAll(file),
        "; intro comment\r\n"
        "function furnOther1()\r\n"
        "\t__furntex(\"a.jpg\"),\"s1\",0);\r\n"
        "furnend();\r\n"
        " \r\n"
        "function servOther2()\r\n"
        "\troomaddtexmat(\"c.bmp\"),\"s3\",0);\r\n"
        "FurnEnd();\r\n"
        "last\tline\r\n");
    EXPECT_EQ(s.Surfaces, (Strings { "s2.srf", "s2.srf" }));
    EXPECT_EQ(s.Bmps, Strings { "b.bmp" });
    EXPECT_EQ(s.Jpegs, Strings { "c.jpg" });
    EXPECT_EQ(s.Previews, Strings { "__fdlg_item" });
}

TEST(ScanScriptsTest, SingleBlockFileIsDeleted)
{
    TPrefixFixture fx;
    const auto file = fx.Write("Import/a{x}.uni", Block("furnItem", Tex("t.jpg", "s") + Tex("b", "s")));
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::ScriptDeleted);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(s.Jpegs, Strings { "t.jpg" });
    EXPECT_EQ(s.Bmps, Strings { "b.bmp" });
    EXPECT_EQ(s.Surfaces, (Strings { "s.srf", "s.srf" }));
    EXPECT_EQ(s.Previews, Strings { "__fdlg_item" });
}

TEST(ScanScriptsTest, SkipsFilesWithoutBraceAndDirectories)
{
    TPrefixFixture fx;
    const std::string only = Block("furnItem", Tex("t", "s"));
    const auto plain = fx.Write("Import/plain.uni", only);
    fx.MakeDir("Import/dir{.uni");
    fx.Write("Import/notes{.txt", only);
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
    EXPECT_EQ(TestSupport::ReadAll(plain), only);
    EXPECT_TRUE(std::filesystem::is_directory(fx.Host("Import/dir{.uni")));
    EXPECT_TRUE(s.Surfaces.empty() && s.Jpegs.empty() && s.Bmps.empty() && s.Previews.empty());
}

TEST(ScanScriptsTest, MissingOrEmptyImportDirectoryFindsNothing)
{
    TPrefixFixture fx;
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
    EXPECT_TRUE(s.Surfaces.empty() && s.Jpegs.empty() && s.Bmps.empty());
    Removal::TAssetLists lists;
    EXPECT_EQ(
        Removal::ScanScripts(fx.FileSystem(), "", "item", lists, {}), Removal::TScanResult::NoScriptDeleted);
}

TEST(ScanScriptsTest, ItemInTwoFilesGathersFromBoth)
{
    TPrefixFixture fx;
    fx.Write("Import/1{.uni", Block("furnA", "") + Block("furnItem", Tex("one", "s1")));
    fx.Write("Import/2{.uni", Block("furnItem", Tex("two", "s2")) + Block("furnB", ""));
    fx.Write("Import/3{.uni", Block("furnC", ""));
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
    EXPECT_EQ(s.MessageCalls, 2) << "between the script files, not before the first";
    Strings bmps = s.Bmps;
    std::sort(bmps.begin(), bmps.end());
    EXPECT_EQ(bmps, (Strings { "one.bmp", "two.bmp" }));
    EXPECT_EQ(s.Previews, Strings { "__fdlg_item" });
    EXPECT_EQ(TestSupport::ReadAll(fx.Host("Import/1{.uni")), "function furnA()\r\nfurnend()\r\n");
    EXPECT_EQ(TestSupport::ReadAll(fx.Host("Import/2{.uni")), "function furnB()\r\nfurnend()\r\n");
}

// Regression: only the last whole-file deletion decided the result, so a failure followed
// by a success let the workflow go on with a script file still in place.
TEST(ScanScriptsTest, AnyFailedDeletionGivesTwo)
{
    TPrefixFixture fx;
    const auto locked = fx.Write("Import/locked{.uni", Block("furnItem", ""));
    fx.Write("Import/free{.uni", Block("furnItem", ""));
    TPrefixFixture::MakeReadOnly(locked);
    EXPECT_EQ(Scan(fx, "item").Result, Removal::TScanResult::ScriptNotDeleted);
    EXPECT_TRUE(std::filesystem::exists(locked));
    EXPECT_FALSE(std::filesystem::exists(fx.Host("Import/free{.uni")));
}

// Regression: assets were checked only against the other blocks of the same file, so a
// texture of another item in another script file was deleted with this one.
TEST(ScanScriptsTest, AssetsUsedByBlocksInOtherFilesStay)
{
    TPrefixFixture fx;
    fx.Write("Import/item{.uni",
        Block("furnItem",
            Tex("shared.jpg", "shared") + Tex("own.jpg", "own") + Tex("own2", "q.srf.bmp")
                + Tex("own3", "kept")));
    // A file without the item, and a block left behind by a removal elsewhere.
    fx.Write("Import/other{.uni", Block("furnOther", Tex("shared.jpg", "x") + Tex("q.srf.bmp", "shared")));
    fx.Write("Import/mixed{.uni", Block("furnItem", "") + Block("servKeep", Tex("own3", "y")));
    // Not a candidate: its names protect nothing.
    fx.Write("Import/nobrace.uni", Block("furnZ", Tex("own.jpg", "own")));
    // Kept by the single-block rule, since its one block is not the item's.
    fx.Write("Import/kept{.uni", Block("furnK", Tex("k", "kept")) + "function furnItem()");
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::ScriptDeleted);
    EXPECT_EQ(s.Jpegs, Strings { "own.jpg" });
    // The kinds are compared apart: a texture named like a surface protects no surface.
    EXPECT_EQ(s.Surfaces, (Strings { "own.srf", "q.srf.bmp" }));
    EXPECT_EQ(s.Bmps, Strings { "own2.bmp" });
    EXPECT_TRUE(std::filesystem::exists(fx.Host("Import/kept{.uni")));
}

TEST(ScanScriptsTest, UnreadableScriptRaisesNamingItsWindowsPath)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine makes no links; the Win32 back end's table covers reparse points";
#endif
    TPrefixFixture fx;
    fx.MakeDir("Import");
    std::filesystem::create_symlink("nowhere", fx.Host("Import/broken{.uni"));
    try {
        Scan(fx, "item");
        FAIL() << "no error raised";
    } catch (const Platform::EFileError& e) {
        EXPECT_EQ(e.File(), "C:\\Import\\broken{.uni");
    }
}

// A block of the item whose end marker is missing runs into the next block; removing it
// took the other item's block and texture along. Such a file stays as it is and the scan
// fails, so that the workflow deletes nothing.
TEST(ScanScriptsTest, ItemBlockRunningIntoAnotherHeaderLeavesTheFileAndFails)
{
    const std::string other = Block("furnOther", Tex("other.jpg", "o"));
    const std::string runsOn = "function furnItem()\n" + Tex("mine.jpg", "m");
    const std::string cases[] = {
        runsOn + other, // the only collected block
        Block("furnA", "") + runsOn + other, // among others
        Block("furnA", "") + runsOn + "\tFUNCTION\tservB (x)\n" + "furnend()\n", // TABs, a serv header
    };
    for (const std::string& text : cases) {
        TPrefixFixture fx;
        const auto file = fx.Write("Import/a{1}.uni", text);
        const auto s = Scan(fx, "item");
        EXPECT_EQ(s.Result, Removal::TScanResult::ScriptNotDeleted) << text;
        EXPECT_EQ(TestSupport::ReadAll(file), text);
        EXPECT_TRUE(s.Jpegs.empty() && s.Surfaces.empty() && s.Bmps.empty()) << text;
    }
}

// A header-like line without "(" (a call, a comment) does not end a body.
TEST(ScanScriptsTest, BodyLineThatOnlyLooksLikeAHeaderIsBody)
{
    TPrefixFixture fx;
    const auto file = fx.Write(
        "Import/a{1}.uni", Block("furnA", "") + Block("furnItem", "function furnish\n" + Tex("m.jpg", "m")));
    const auto s = Scan(fx, "item");
    EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
    EXPECT_EQ(TestSupport::ReadAll(file), "function furnA()\r\nfurnend()\r\n");
    EXPECT_EQ(s.Jpegs, Strings { "m.jpg" });
}

// Files are looked through in pieces of kInputPieceSize bytes: a block name or a texture
// name cut by the end of a piece is found all the same, just before, across and just after
// the cut.
TEST(ScanScriptsTest, NamesAcrossTheEndOfAPieceAreFound)
{
    const std::size_t piece = Platform::kInputPieceSize;
    for (const std::size_t before : { 0, 1, 3, 5, 6, 9 }) {
        SCOPED_TRACE(before);
        // The item's header with "gRENze" starting `before` bytes ahead of the cut.
        TPrefixFixture fx;
        const std::string head = "function furnVorher()\n  //";
        const std::string tail = "\nfurnend()\nfunction furn";
        const std::string filler(piece - before - head.size() - tail.size(), 'x');
        const auto file = fx.Write(
            "Import/lang{.uni", head + filler + tail + "gRENze()\n" + Tex("rand.jpg", "r") + "furnend()\n");
        const auto s = Scan(fx, "Grenze");
        EXPECT_EQ(s.Result, Removal::TScanResult::NoScriptDeleted);
        EXPECT_EQ(s.Jpegs, Strings { "rand.jpg" });
        EXPECT_EQ(TestSupport::ReadAll(file).find("gRENze"), std::string::npos);

        // A texture of another item's block in a file without the item, starting `before`
        // bytes ahead of the cut, keeps the item's texture of that name.
        TPrefixFixture other;
        other.Write("Import/item{.uni", Block("furnItem", Tex("teilt.jpg", "eigen")));
        const std::string texHead = "function furnAnders()\n  //";
        const std::string texTail = "\n  __furntex(\"";
        const std::string texFiller(piece - before - texHead.size() - texTail.size(), 'x');
        other.Write(
            "Import/anders{.uni", texHead + texFiller + texTail + "teilt.jpg\"),\"x\",0);\nfurnend()\n");
        const auto t = Scan(other, "item");
        EXPECT_EQ(t.Result, Removal::TScanResult::ScriptDeleted);
        EXPECT_TRUE(t.Jpegs.empty()) << t.Jpegs.front();
        EXPECT_EQ(t.Surfaces, Strings { "eigen.srf" });
    }
}

} // namespace
