// SPDX-License-Identifier: MIT
#include "hivelines.h"
#include "hivetesting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace Hive;
using namespace Hive::Testing;

TEST(HiveLines, LinesEndAtLfWithOneCrStripped)
{
    const std::string_view file = "a\r\n\r\r\nlast";
    const TLine first = LineAt(file, 0);
    EXPECT_EQ(Content(file, first), "a");
    EXPECT_EQ(first.End, 3u);
    const TLine second = LineAt(file, first.End);
    EXPECT_EQ(Content(file, second), "\r"); // only the '\r' before the '\n' goes
    const TLine last = LineAt(file, second.End);
    EXPECT_EQ(Content(file, last), "last");
    EXPECT_EQ(last.End, file.size());
    EXPECT_EQ(LineStartBefore(file, last.Begin), second.Begin);
    EXPECT_EQ(LineStartBefore(file, first.End), 0u);
}

TEST(HiveLines, SectionEndIsTheFirstUnescapedBracketOnTheLine)
{
    struct Case {
        std::string_view text; // after the '['
        std::size_t end;
    };
    const Case cases[] = {
        { "Key] 1", 3 },
        { "a\\]b] 1", 4 }, // an escaped bracket
        { "a\\\\] 1", 3 }, // an escaped backslash before it
        { "a\\\\\\]b] 1", 6 },
        { "no end\n] 1", std::string_view::npos }, // the line ends first
        { std::string_view("a\0] 1", 5), std::string_view::npos }, // so does a NUL
        { "a long path that runs past sixteen bytes\\\\to its end] 1", 52 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSectionEnd(c.text, 0), c.end) << testing::PrintToString(std::string(c.text));
}

TEST(HiveLines, CanonicalPathsFoldCaseAndSeparators)
{
    std::u16string out;
    EXPECT_TRUE(CanonicalPath(u"Software\\\\Vinta\\", out));
    EXPECT_EQ(out, u"software\\vinta");
    EXPECT_TRUE(CanonicalPath(u"", out));
    EXPECT_EQ(out, u"");
    EXPECT_FALSE(CanonicalPath(u"\\Software", out));
}

TEST(HiveLines, SectionPathsAgainstAKeyLookedFor)
{
    std::u16string target;
    ASSERT_TRUE(CanonicalPath(u"Software\\A", target));
    struct Case {
        std::string_view path; // after the '['
        bool valid;
        TPathMatch match;
    };
    const Case cases[] = {
        { "Software\\\\A] 1", true, TPathMatch::Exact }, { "SOFTWARE\\\\\\x41] 1", true, TPathMatch::Exact },
        { "Software\\\\\\\\A\\\\] 1", true, TPathMatch::Exact }, // doubled and trailing separators
        { "Software\\\\A\\\\B] 1", true, TPathMatch::Parent },
        { "Software\\\\AB] 1", true, TPathMatch::None }, { "Software] 1", true, TPathMatch::None },
        { "Other\\\\A] 1", true, TPathMatch::None }, { "Software\\\\A", false, TPathMatch::None }, // no ']'
        { "Other", false, TPathMatch::None },
        { "\\\\Software\\\\A] 1", false, TPathMatch::None }, // Wine refuses a leading '\'
    };
    for (const Case& c : cases) {
        const THeader header = ReadHeader(c.path, 0, target);
        EXPECT_EQ(header.Valid, c.valid) << c.path;
        EXPECT_EQ(header.Match, c.match) << c.path;
    }
}

TEST(HiveLines, SectionStartsAreBracketsAtALinesBeginning)
{
    const std::string file = "\"a\"=\"[x]\"\n \t[Key] 1\n";
    EXPECT_EQ(FindSectionStartOrNul(file, 0, 0), file.find(" \t[") + 2);
    EXPECT_EQ(FindSectionStartOrNul("x[y\nz", 0, 0), std::string_view::npos);
    EXPECT_EQ(FindSectionStartOrNul("[at the start", 0, 0), 0u);
    const std::string nul("abc\0[K]", 7);
    EXPECT_EQ(FindSectionStartOrNul(nul, 0, 0), 3u);
    // Past 16 bytes, where the search goes a block at a time.
    const std::string longer = std::string(40, 'v') + "\n[K] 1\n";
    EXPECT_EQ(FindSectionStartOrNul(longer, 0, 0), 41u);
}
