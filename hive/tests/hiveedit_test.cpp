// SPDX-License-Identifier: MIT
#include "hive.h"
#include "hivetesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Hive;
using namespace Hive::Testing;

TEST(HiveWithoutRanges, CutsOnlyTheRanges)
{
    EXPECT_EQ(WithoutRanges("aaBBccDDee", { { 6, 8 }, { 2, 4 } }), "aaccee");
    EXPECT_EQ(WithoutRanges("abc", {}), "abc");
    EXPECT_EQ(WithoutRanges("abc", { { 0, 3 } }), "");
}

// A value's lines go back where Wine's sorted save puts them, every other byte kept; a key
// without a section gets one in Wine's form at its place in the tree.
TEST(HiveWithValueLines, PutsLinesBackInWinesOrder)
{
    const std::string file
        = Header("\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"d\"=\"2\"\n\n[A\\\\D] 2\n#time=2\n\n[C] 3\n");
    struct Case {
        const char16_t* key;
        std::string lines;
        std::string expected; // the file with the lines put in, after the header line
    };
    const Case cases[] = {
        { u"a\\b", "\"C\"=\"x\"\n",
            "\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"C\"=\"x\"\n\"d\"=\"2\"\n\n[A\\\\D] 2\n#time=2\n\n[C] "
            "3\n" },
        { u"A\\B", "\"e\"=hex:01,\\\n  02\n",
            "\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"d\"=\"2\"\n\"e\"=hex:01,\\\n  02\n\n[A\\\\D] "
            "2\n#time=2\n\n[C] 3\n" },
        { u"A\\D", "@=\"v\"\n",
            "\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"d\"=\"2\"\n\n[A\\\\D] 2\n#time=2\n@=\"v\"\n\n[C] 3\n" },
        { u"A\\C", "\"n\"=\"v\"", // no section yet; a line without its '\n' gets one
            "\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"d\"=\"2\"\n\n[A\\\\C] "
            "10\n#time=19db1dedb346100\n\"n\"=\"v\"\n\n"
            "[A\\\\D] 2\n#time=2\n\n[C] 3\n" },
        { u"Z\\\u00e4", "\"n\"=\"v\"\n",
            "\n[A\\\\B] 1\n#time=1\n\"b\"=\"1\"\n\"d\"=\"2\"\n\n[A\\\\D] 2\n#time=2\n\n[C] 3\n\n"
            "[Z\\\\\\x00e4] 10\n#time=19db1dedb346100\n\"n\"=\"v\"\n" },
    };
    for (const Case& c : cases) {
        const auto out = WithValueLines(file, c.key, c.lines, 10);
        ASSERT_TRUE(out) << Shown(c.key);
        EXPECT_EQ(*out, Header(c.expected)) << Shown(c.key);
    }
    EXPECT_FALSE(WithValueLines(file, u"A\\B", "\"B\"=\"again\"\n", 10)); // already there
    EXPECT_FALSE(WithValueLines(file, u"A\\B", "no value line\n", 10));
    EXPECT_FALSE(WithValueLines("REGEDIT4\n[A]\n", u"A", "\"n\"=\"v\"\n", 10));
}

// A cut is taken as proven only while the bytes are a whole value line of that name.
TEST(HiveIsValueCut, OnlyWholeLinesOfTheValue)
{
    struct Case {
        std::string cut; // the byte before the range, then the range
        bool atEnd;
        bool proven;
    };
    const Case cases[] = {
        { "\n\"Vase\"=\"\"\n", false, true },
        { "\n  \"VASE\"=hex:01,\\\n  02\n", false, true }, // other case, blanks, a continuation
        { "\n\"Vase\"=\"\"", true, true }, // the file's last line
        { "\n\"Vase\"=\"\"", false, false }, // cut off before its line end
        { "x\"Vase\"=\"\"\n", false, false }, // not at a line's beginning
        { "\n\"Vas2\"=\"\"\n", false, false }, // another value
        { "\n[Vase]\n", false, false },
        { "\n", false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValueCut(c.cut, c.atEnd, u"vase"), c.proven) << testing::PrintToString(c.cut);
    EXPECT_TRUE(IsValueCut("\n@=\"d\"\n", false, u""));
}
