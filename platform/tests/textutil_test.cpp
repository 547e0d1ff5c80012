// SPDX-License-Identifier: MIT
#include "qtext.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Platform;

// Sends each of the 256 byte values, NUL included, to UTF-8 and to QString and back. The bytes
// with no assigned character must survive as well, so the conversion may not reject or replace any
// of them.
TEST(Cp1252, EveryByteRoundTripsThroughUtf8AndQString)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        // Starts as false, so the check passes only if the conversion sets it.
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte), &lossless), byte) << "byte " << b;
        EXPECT_TRUE(lossless) << "byte " << b;
        EXPECT_EQ(FromQString(ToQString(byte)), byte) << "byte " << b;
    }
}

// A round trip would also pass with a wrong but reversible table, so these characters are pinned:
// 0x80 is U+20AC and 0x9f is U+0178, not the controls of the same number.
TEST(Cp1252, HighBytesMapToTheirWindowsCharacters)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80\xc4\xdf\x9f"), "\u20ac\u00c4\u00df\u0178");
    EXPECT_EQ(ToQString("\xd6l"), QString::fromUtf8("\u00d6l"));
}

// Counts the marks: a valid character gives one however many bytes it takes, so the four bytes of
// U+1F600 become a single mark, while the three bytes of an encoded surrogate give three.
TEST(Cp1252, CharactersItLacksBecomeAQuestionMark)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    const Case cases[] = {
        { "\u03a9mega", "?mega" }, // Greek capital omega
        { "a\U0001F600b", "a?b" }, // outside the BMP
        { "x\xff\xfe", "x??" }, // invalid UTF-8 bytes, one mark each
        { "\xc3", "?" }, // truncated sequence
        { "\xed\xa0\x80", "???" }, // encoded surrogate is invalid
    };
    for (const auto& c : cases) {
        bool lossless = true;
        EXPECT_EQ(Utf8ToCp1252(c.utf8, &lossless), c.cp1252) << c.utf8;
        EXPECT_FALSE(lossless) << c.utf8;
    }
    bool lossless = true;
    EXPECT_EQ(FromQString(QString::fromUtf8("\u4e2d"), &lossless), "?");
    EXPECT_FALSE(lossless);
}

// The signs @ [ ` { are the direct neighbours of A-Z and a-z, so a range one too wide would change
// them. The bytes c4 and e4 differ by 0x20 just as ASCII cases do, yet must stay unequal.
TEST(TextHelpers, LowerCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(LowerAscii("ABC xyz \xc4\xd6\xdc @[`{"), "abc xyz \xc4\xd6\xdc @[`{");
    EXPECT_TRUE(EqualsIgnoreAsciiCase("Holz.JPG", "holz.jpg"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase("\xc4ste", "\xe4ste"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase("abc", "abcd"));
}

// The hand-made search agrees with string_view's at every start, for needles found at once,
// far on (past the bytes looked at by hand), at the very end, overlapping or not at all.
TEST(TextHelpers, FindBytesAgreesWithFind)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(3);
    const std::string needles[]
        = { "", "a", "ab", "\"),\"", "\",", "aaab", "__furntex(\"", "0123456789abcdef" };
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 89, and the six letters all occur in needles, which makes partial
        // matches frequent.
        std::string text(random() % 90, 'a');
        for (char& c : text)
            c = "ab\"),_"[random() % 6];
        for (const std::string& needle : needles) {
            // Plants the needle at the very end in every seventh round. The text stays changed for
            // the needles that follow.
            if (round % 7 == 0 && text.size() > needle.size())
                text.replace(text.size() - needle.size(), needle.size(), needle);
            // Goes one past the end: an empty needle is still found at size(), but from size() + 1
            // the answer is npos.
            for (std::size_t from = 0; from <= text.size() + 1; ++from)
                ASSERT_EQ(FindBytes(text, needle, from), std::string_view(text).find(needle, from))
                    << text << " / " << needle << " from " << from;
            EXPECT_EQ(EqualBytes(text.data(), text.data(), text.size()), true);
        }
    }
    // The eleventh byte on the left is the literal's closing NUL, so the two differ only in their
    // last byte.
    EXPECT_FALSE(EqualBytes("0123456789", "0123456789x", 11));
    // The difference is at index 8, just after the first eight bytes.
    EXPECT_FALSE(EqualBytes("01234567x9", "0123456789", 10));
}

// Strips codes up to 0x20 from both ends and keeps the blank inside. Bytes have to be compared as
// unsigned: as a signed char, 0xa0 would be negative and be trimmed too.
TEST(TextHelpers, TrimRemovesCodesUpToBlank)
{
    EXPECT_EQ(Trim(" \t\r\n\x01 a b \x1f\x20"), "a b");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0"); // a no-break space is not a control code
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
}

// Runs of ASCII are converted a group of units at a time: any other unit, wherever it
// stands, converts as it does alone.
TEST(Cp1252, Utf16ConvertsAlikeWhereverAnUnusualUnitStands)
{
    const std::u16string unusual[] = { u"\u0000", u"\u007f", u"\u0080", u"\u00e4", u"\u0161", u"\u2061",
        u"\u20ac", u"\u4e00", u"\xd800", u"\U0001F600" };
    for (const std::u16string& odd : unusual) {
        for (std::size_t length = 0; length <= 20; ++length) {
            // Tries each position in each length from 0 to 20, so the odd text falls at the start,
            // inside and at the end of a group, and in the rest left after it.
            for (std::size_t at = 0; at <= length; ++at) {
                std::u16string text;
                std::string expected;
                for (std::size_t i = 0; i < length; ++i) {
                    text += static_cast<char16_t>(u'a' + i);
                    expected += static_cast<char>('a' + i);
                }
                bool expectedLossless = true;
                text.insert(at, odd);
                // The expected bytes come from converting the odd text alone, so this checks
                // agreement between positions; the mapping itself is pinned by other tests.
                expected.insert(at, Utf16ToCp1252(odd, &expectedLossless));
                // Starts as the opposite of the expected answer, so the call must write the flag
                // in either case.
                bool lossless = !expectedLossless;
                EXPECT_EQ(Utf16ToCp1252(text, &lossless), expected) << length << " " << at;
                EXPECT_EQ(lossless, expectedLossless);
            }
        }
    }
}

TEST(Cp1252, Utf16UnitsItLacksBecomeAQuestionMark)
{
    bool lossless = true;
    EXPECT_EQ(Utf16ToCp1252(u"\u00c4\u20ac\u0153", &lossless), "\xc4\x80\x9c");
    EXPECT_TRUE(lossless);
    // A surrogate pair gives one mark, and so does a lone surrogate at the end, where no second
    // unit may be read.
    EXPECT_EQ(Utf16ToCp1252(u"a\u4e00b\U0001F600c\xd800", &lossless), "a?b?c?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Cp1252ToUtf16("\x80\xe4"), u"\u20ac\u00e4");
}
