// SPDX-License-Identifier: MIT
#include "scriptparser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Removal::ExtractAssetRefs;
using Removal::ParseBlock;
using Removal::ReplaceAll;
using Removal::TScriptBlock;
using Strings = std::vector<std::string>;

namespace {

// Checks the script parser's three functions, mostly with tables of cases whose Name becomes the
// suffix of the test name. Script lines go through the Parse helper into ParseBlock, which fills a
// TScriptBlock and returns the index where the next block may start. ExtractAssetRefs is fed a
// ready body text, so its rules for names and separators are tested apart from line joining.
// ReplaceAll is compared with fixed results and with a slow reference search on random words.
struct TReplaceCase {
    const char* Name;
    std::string Search, Replacement, Source, Expected;
};

class ReplaceAllTest : public testing::TestWithParam<TReplaceCase> { };

TEST_P(ReplaceAllTest, GivesTheRestartingResult)
{
    const auto& c = GetParam();
    EXPECT_EQ(ReplaceAll(c.Search, c.Replacement, c.Source), c.Expected);
}

// Traces of the restarting rule: "aaab" goes to "aab", "ab" and then "b", and "aabcbc" loses its
// inner "abc", which leaves a new "abc" to remove. For "a" to "aa" a restart would never end, so
// one pass is expected there: "aba" gives "aabaa". GoogleTest needs the names to be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
    testing::Values(TReplaceCase { "BlanksOnlyBecomeEmpty", " ", "", "     ", "" },
        TReplaceCase { "TabsKeepTheLength", "\t", " ", "\ta\t\tb\t", " a  b " },
        TReplaceCase { "EmptySearchNeverMatches", "", "x", "abc", "abc" },
        TReplaceCase { "NoOccurrence", "zz", "", "abc", "abc" },
        // Text brought in by a replacement is searched again, also across the
        // boundary with the text before it.
        TReplaceCase { "ReplacementIsSearchedAgain", "ab", "b", "aaab", "b" },
        TReplaceCase { "OccurrenceFormedByRemoval", "abc", "", "aabcbc", "" },
        TReplaceCase { "SwapsUntilSorted", "ba", "ab", "bbaa", "aabb" },
        TReplaceCase { "ReplacementHoldingSearchIsOnePass", "a", "aa", "aba", "aabaa" }),
    [](const auto& info) { return std::string(info.param.Name); });

// The plain restarting search that ReplaceAll must agree with; only for pairs that end.
std::string RestartingReplaceAll(const std::string& search, const std::string& replacement, std::string text)
{
    // Each round takes the leftmost match and starts again at index 0, so matches formed across a
    // replacement are seen. An empty search would match at 0 for ever, and callers must not pass
    // one.
    for (auto at = text.find(search); at != std::string::npos; at = text.find(search))
        text = text.substr(0, at) + replacement + text.substr(at + search.size());
    return text;
}

TEST(ReplaceAllTest, AgreesWithTheRestartingSearchOnShrinkingPairs)
{
    // The fixed seed makes a failing case come back on the next run with the same standard
    // library.
    std::mt19937 random(1234);
    // Lengths run from 0 to maxLength inclusive. With only three letters, matches, overlaps and
    // newly formed matches turn up often.
    const auto word = [&random](std::size_t maxLength) {
        std::string w(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), 'a');
        for (char& c : w)
            c = "ab "[std::uniform_int_distribution<int>(0, 2)(random)];
        return w;
    };
    for (int i = 0; i < 3000; ++i) {
        // An empty word is swapped for "a" because size() - 1 below would wrap round, and because
        // the reference search would not end.
        std::string search = word(4);
        if (search.empty())
            search = "a";
        // The replacement is at least one character shorter than the search, so every round
        // shrinks the text and the reference search must stop.
        std::string replacement = word(search.size() - 1);
        const std::string source = word(40);
        ASSERT_EQ(ReplaceAll(search, replacement, source), RestartingReplaceAll(search, replacement, source))
            << "search '" << search << "' replacement '" << replacement << "' source '" << source << "'";
    }
}

TEST(ReplaceAllTest, StaysLinearOnAMegabyteOfBlanks)
{
    // Restarting the search after every replacement would take minutes here.
    const std::string blanks(1 << 20, ' ');
    // One pair shrinks the text and the other keeps its length, so both ways of building the
    // result meet the large input.
    EXPECT_EQ(ReplaceAll(" ", "", blanks), "");
    EXPECT_EQ(ReplaceAll("\t", " ", std::string(1 << 20, '\t')), blanks);
}

// Runs ParseBlock on a fresh block, with header as the index of the header line. The returned
// index goes to end only when the caller asks for it.
TScriptBlock Parse(const Strings& lines, int header, int* end = nullptr)
{
    TScriptBlock block;
    const int result = ParseBlock(lines, header, block);
    if (end)
        *end = result;
    return block;
}

struct THeaderCase {
    const char* Name;
    std::string Line, Expected;
};

class HeaderNameTest : public testing::TestWithParam<THeaderCase> { };

TEST_P(HeaderNameTest, IsReadFromTheHeaderLine)
{
    // The "furnend()" line closes the block at once, so the header line alone decides the result.
    EXPECT_EQ(Parse({ GetParam().Line, "furnend()" }, 0).HeaderName, GetParam().Expected);
}

// Names come out in lower case without blanks, and end before "(". The limit is 50 characters:
// "furn" plus 60 times "x" keeps 4 + 46. Without "(" the name is empty.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderNameTest,
    testing::Values(THeaderCase { "Plain", "function furnSessel()", "furnsessel" },
        THeaderCase { "MixedCaseAndBlanks", "  FUNCTION   Furn Sessel 01  ( a, b )", "furnsessel01" },
        THeaderCase { "ServPrefixKept", "function servTisch(x)", "servtisch" },
        THeaderCase { "NoParenthesis", "function furnSessel", "" },
        THeaderCase {
            "CutTo50", "function furn" + std::string(60, 'x') + "()", "furn" + std::string(46, 'x') }),
    [](const auto& info) { return std::string(info.param.Name); });

struct TEndCase {
    const char* Name;
    Strings Lines;
    // Index of the line after the end marker, or the number of lines when there is no marker.
    int ExpectedEnd;
};

class EndMarkerTest : public testing::TestWithParam<TEndCase> { };

TEST_P(EndMarkerTest, EndsTheBlock)
{
    int end = -1;
    Parse(GetParam().Lines, 0, &end);
    EXPECT_EQ(end, GetParam().ExpectedEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndMarkerTest,
    testing::Values(TEndCase { "DirectlyAfterHeader", { "function furnA()", "furnend()", "x" }, 2 },
        TEndCase { "MixedCaseBlanksSemicolon", { "function furnA()", "a;", "  Furn End ( ) ;  " }, 3 },
        TEndCase { "CommentBehind", { "function furnA()", "FURNEND() // done", "x" }, 2 },
        TEndCase { "NewHeaderDoesNotEnd", { "function furnA()", "function furnB()", "furnend()" }, 3 },
        TEndCase { "TabInsideMarkerDoesNotEnd", { "function furnA()", "furn\tend()", "furnend()" }, 3 },
        TEndCase { "NoEndMarkerRunsToTheEnd", { "function furnA()", "a", "b" }, 3 }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ParseBlockTest, BodyTextJoinsNormalisedLinesWithSemicolons)
{
    // The references reach over line ends only through the body text's joining: a line
    // without ";" gets one, a line with one keeps it, empty lines add nothing.
    const auto block = Parse({ "function furnA()", "  __FurnTex(\"Holz\"),\"Ei che\",1);", "", "   ",
                                 "roomaddtexmat(\"Stein.JPG\")", ",\"Granit\",", "furnend()" },
        0);
    // Only the first reference counts. The line end puts ";" after the "Stein.JPG" line, so the
    // characters "),\" that must follow a texture name never stand together.
    EXPECT_EQ(block.BmpNames, Strings { "holz.bmp" });
    EXPECT_EQ(block.JpegNames, Strings {});
    EXPECT_EQ(block.SurfaceNames, Strings { "eiche.srf" });

    // "Stein.JPG" is followed by ";" from the line end, so the separator is broken there.
    const auto joined
        = Parse({ "function furnA()", "roomaddtexmat(\"Stein.JPG\"),\"Granit\",0", "furnend()" }, 0);
    EXPECT_EQ(joined.JpegNames, Strings { "stein.jpg" });
    EXPECT_EQ(joined.SurfaceNames, Strings { "granit.srf" });
}

// A line as the body text takes it, byte by byte: the normalisation looks at eight bytes at
// a time, so blanks and capitals stand at every place of a word here, beside the bytes
// next to "A", "Z" and the blank and bytes with the high bit set.
TEST(ParseBlockTest, NormalisesEveryByteOfALine)
{
    const std::string alphabet = " AZ@[a`{\xc1\xda\xe0\xa0\t;x\"!";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string line(random() % 40, ' ');
        for (char& c : line)
            c = alphabet[random() % alphabet.size()];
        std::string expected;
        for (const char c : line)
            if (c != ' ')
                expected.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        while (!expected.empty() && (expected.front() == '\t'))
            expected.erase(0, 1);
        while (!expected.empty() && (expected.back() == '\t'))
            expected.pop_back();
        ASSERT_EQ(Removal::NormaliseLine(line), expected) << testing::PrintToString(line);
    }
}

TEST(ParseBlockTest, UnterminatedBlockKeepsNoNames)
{
    int end = -1;
    // The header sits at index 1, which shows that parsing starts at the given line and that the
    // result 3 counts from the start of the list, not from the header.
    const auto block = Parse({ "x", "function furnA()", "__furntex(\"a.jpg\"),\"s\",0);" }, 1, &end);
    EXPECT_EQ(end, 3);
    // The header name is kept although the asset names are dropped, so a caller can still tell
    // whose block lacks its end.
    EXPECT_EQ(block.HeaderName, "furna");
    EXPECT_TRUE(block.JpegNames.empty());
    EXPECT_TRUE(block.SurfaceNames.empty());
}

TEST(CollectBlockRangesTest, FindsTheBlocksOfTheMarkingCollectionAndMarksNothing)
{
    const Platform::TTextLines lines { "x", "function\tfurnA(\tp)", "__furntex(\"a\"),\"s\",0);",
        "furnend();", "\tfunction serv\tB ()", "furnEnd ( );", "function furnC()", "furnend();",
        "function furnOpen()", "a" };
    Platform::TTextLines marked = lines;
    const std::vector<TScriptBlock> expected
        = Removal::CollectBlocks(marked, {}, Removal::TBlockParts::RangeOnly);
    const std::vector<TScriptBlock> ranges = Removal::CollectBlockRanges(lines);
    ASSERT_EQ(ranges.size(), expected.size());
    ASSERT_EQ(ranges.size(), 4u);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].HeaderName, expected[i].HeaderName) << i;
        EXPECT_EQ(ranges[i].FirstLine, expected[i].FirstLine) << i;
        EXPECT_EQ(ranges[i].EndLine, expected[i].EndLine) << i;
        EXPECT_TRUE(ranges[i].SurfaceNames.empty()) << i;
    }
    EXPECT_EQ(ranges[0].HeaderName, "furna");
    EXPECT_EQ(ranges[1].HeaderName, "servb");
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_FALSE(lines.TabsBlanked(i)) << i;
    EXPECT_TRUE(marked.TabsBlanked(1));
}

struct TRefCase {
    const char* Name;
    std::string Body;
    Strings Surfaces, Bmps, Jpegs;
};

class ExtractAssetRefsTest : public testing::TestWithParam<TRefCase> { };

TEST_P(ExtractAssetRefsTest, FindsNamesOfEachKind)
{
    TScriptBlock block;
    // The old entry must be gone afterwards: no case expects "stale.bmp", so a call that only
    // appended would fail in each of them.
    block.BmpNames = { "stale.bmp" };
    ExtractAssetRefs(GetParam().Body, block);
    EXPECT_EQ(block.SurfaceNames, GetParam().Surfaces);
    EXPECT_EQ(block.BmpNames, GetParam().Bmps);
    EXPECT_EQ(block.JpegNames, GetParam().Jpegs);
}

// One below the 50-character limit: with ".bmp" or ".srf" added, the cut leaves just the dot of
// the extension.
const std::string k49(49, 'n');

// All "__furntex" references are listed before the "roomaddtexmat" ones, hence s2, s1, s3. Empty
// names are dropped before completion, or ".bmp" would show up alone. The search goes on behind
// the texture's separator, not behind the surface: in SurfaceReachesFarSeparator the second marker
// lies inside the first surface name and still yields "b.bmp" and "y.srf".
INSTANTIATE_TEST_SUITE_P(Cases, ExtractAssetRefsTest,
    testing::Values(
        TRefCase { "Completions", "__furntex(\"holz\"),\"eiche\",1);", { "eiche.srf" }, { "holz.bmp" }, {} },
        TRefCase { "KnownExtensionsKept", "__furntex(\"a.bmp\"),\"b.srf\",1);__furntex(\"c.jpg\"),\"d\",1);",
            { "b.srf", "d.srf" }, { "a.bmp" }, { "c.jpg" } },
        TRefCase { "JpegWithFiveLettersIsBmp", "__furntex(\"a.jpeg\"),\"s\",1);", { "s.srf" },
            { "a.jpeg.bmp" }, {} },
        TRefCase {
            "JpgAnywhereIsJpeg", "__furntex(\"a.jpg.old\"),\"s\",1);", { "s.srf" }, {}, { "a.jpg.old" } },
        TRefCase { "SecondMarkerAfterFirst",
            "roomaddtexmat(\"r1\"),\"s1\",0);__furntex(\"f1\"),\"s2\",0);roomaddtexmat(\"r2\"),\"s3\",0);",
            { "s2.srf", "s1.srf", "s3.srf" }, { "f1.bmp", "r1.bmp", "r2.bmp" }, {} },
        TRefCase { "CutAfterCompletion", "__furntex(\"" + k49 + "\"),\"" + k49 + "\",1);", { k49 + "." },
            { k49 + "." }, {} },
        TRefCase {
            "EmptyNamesSkipped", "__furntex(\"\"),\"\",1);__furntex(\"a\"),\"\",", {}, { "a.bmp" }, {} },
        TRefCase { "MarkerWithoutSeparator", "__furntex(\"a\",1);__furntex(\"b\",1);", {}, {}, {} },
        // The first separator after the marker wins, even one of a later reference.
        TRefCase { "SeparatorOfLaterReference", "__furntex(\"a\");__furntex(\"b\"),\"s\",", { "s.srf" },
            { "a\");__furntex(\"b.bmp" }, {} },
        TRefCase { "SurfaceReachesFarSeparator", "__furntex(\"a\"),\"x__furntex(\"b\"),\"y\",",
            { "x__furntex(\"b\"),\"y.srf", "y.srf" }, { "a.bmp", "b.bmp" }, {} },
        TRefCase { "TabBreaksMarker", "__furn\ttex(\"a\"),\"s\",1);", {}, {}, {} }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ExtractAssetRefsTest, KeepsEveryNameBeyondTwenty)
{
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "__furntex(\"t" + std::to_string(i) + "\"),\"s" + std::to_string(i) + "\",0);";
    TScriptBlock block;
    ExtractAssetRefs(body, block);
    ASSERT_EQ(block.BmpCount(), 30);
    ASSERT_EQ(block.SurfaceCount(), 30);
    // Index 29 is the last of the thirty, so this also checks that names stay in the order of the
    // body.
    EXPECT_EQ(block.BmpNames[29], "t29.bmp");
    EXPECT_EQ(block.SurfaceNames[29], "s29.srf");
}

} // namespace
