// SPDX-License-Identifier: MIT
#include "hive.h"
#include "hivetesting.h"

#include <QChar>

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

TEST(HiveDecodeString, EscapesAsWineReadsThem)
{
    struct Case {
        std::string quoted;
        std::u16string text;
    };
    const Case cases[] = {
        { R"(plain")", u"plain" }, { R"(a\\b\"c")", u"a\\b\"c" },
        { R"(\a\b\t\n\v\f\r\e")", u"\a\b\t\n\v\f\r\x1b" },
        { R"(\xc4\xf6\xdf \x20ac")", u"\u00c4\u00f6\u00df \u20ac" },
        { R"(\x00c4bc")", u"\u00c4bc" }, // padded to 4 digits before a hex digit
        { R"(\x12345")", u"\u12345" }, // greedy, at most 4 digits
        { R"(\xq")", u"xq" }, // \x without a digit is an x
        { R"(\0\07\101\1017")", std::u16string(u"\0\aAA7", 5) }, // octal, at most 3 digits
        { R"(\q\[\]")", u"q[]" }, // any other escape is the character itself
        { "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\"", u"\u00e4\u20ac\U0001F600" }, // raw UTF-8
        { "a\xff\x80"
          "b\"",
            u"ab" }, // invalid UTF-8 bytes are dropped
        { "\xc3"
          "b\"",
            u"b" }, // a cut sequence too
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.quoted), c.text) << c.quoted;
}

// Runs of plain characters are taken many at a time and gathered in a buffer: an escape,
// a non-ASCII byte or the end at every place of runs longer than the buffer reads as when
// each character is taken alone.
TEST(HiveDecodeString, RunsOfPlainTextReadAlikeWhereverTheyStop)
{
    const std::pair<std::string, std::u16string> stops[] = {
        { "\\x20ac", u"\u20ac" },
        { "\\\\", u"\\" },
        { "\xc3\xa4", u"\u00e4" },
        { "\xff", u"" },
        { "", u"" },
    };
    for (std::size_t length = 0; length < 700; length += length < 40 ? 1 : 37) {
        std::string plain;
        std::u16string units;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = static_cast<char>('!' + (i * 7) % 90);
            const char kept = c == '"' || c == '\\' ? 'q' : c;
            plain += kept;
            units += static_cast<char16_t>(kept);
        }
        for (const auto& [stop, unit] : stops) {
            for (const std::size_t at : { std::size_t { 0 }, length / 2, length }) {
                const std::string quoted = plain.substr(0, at) + stop + plain.substr(at) + "\" 1";
                const std::u16string text = units.substr(0, at) + unit + units.substr(at);
                std::u16string out;
                const auto end = DecodeString(quoted, 0, '"', out);
                ASSERT_EQ(end, std::optional<std::size_t>(quoted.size() - 2)) << length << " " << at;
                ASSERT_EQ(out, text) << length << " " << at;
            }
        }
    }
}

TEST(HiveDecodeString, MissingEndIsAFailure)
{
    std::u16string out;
    EXPECT_FALSE(DecodeString("abc", 0, '"', out));
    EXPECT_FALSE(DecodeString("abc\\\"", 0, '"', out)); // the quote is escaped
    EXPECT_FALSE(DecodeString("abc\\", 0, '"', out));
    EXPECT_EQ(DecodeString(R"(a\]b] 123)", 0, ']', out), std::optional<std::size_t>(5));
    EXPECT_EQ(out, u"a]b");
}

TEST(HiveText, NamesEqualIgnoringCaseAndStringData)
{
    EXPECT_TRUE(NamesEqual(u"Sessel\u00c4", u"sESSEL\u00e4"));
    EXPECT_TRUE(NamesEqual(u"\u0152", u"\u0153"));
    EXPECT_FALSE(NamesEqual(u"a", u"ab"));
    EXPECT_EQ(StringData(Utf16Le(u"ab") + Utf16Le(u"cd")), u"ab");
    EXPECT_EQ(StringData(""), u"");
}

// The parser folds case through its own table; it must fold every UTF-16 unit exactly as
// Qt's simple lower case does.
TEST(HiveText, CaseFoldingOfEveryUnitIsQtsLowerCase)
{
    std::u16string units(0x10000, u'\0');
    for (unsigned unit = 0; unit < 0x10000; ++unit)
        units[unit] = static_cast<char16_t>(unit);
    const std::u16string folded = FoldCase(units);
    for (unsigned unit = 0; unit < 0x10000; ++unit)
        ASSERT_EQ(static_cast<unsigned>(folded[unit]),
            static_cast<unsigned>(QChar::toLower(static_cast<char32_t>(unit))))
            << std::hex << unit;
    EXPECT_TRUE(NamesEqual(u"\u212a\u2126\ua7aa\uff21", u"k\u03c9\u0266\uff41"));
}
