// SPDX-License-Identifier: MIT
#include "hivereader.h"
#include "hivewriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace SampleHost;
using HiveReader::ReadHive;
using HiveReader::SplitLines;

namespace {

// Checks the hive writer at three levels: escaping of single strings, the order of names, and the
// complete text of a hive. The layout test compares lines literally, while the later tests pass
// the writer's text through ReadHive and compare keys and values. Escaping cases are table rows
// fed to one parameterised test, so a new case needs just another row.
struct TEscapeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* Name;
    std::u16string Text;
    std::string Expected;
};

class EscapeWineStringTest : public testing::TestWithParam<TEscapeCase> { };

TEST_P(EscapeWineStringTest, WritesWhatWineWrites)
{
    // The last two arguments are the characters to escape besides the backslash, here the quote on
    // both sides.
    EXPECT_EQ(EscapeWineString(GetParam().Text, '"', '"'), GetParam().Expected);
}

// Octal escapes have the same trouble as hex ones: "\1" before a "5" would read back as octal 15,
// so all three digits are written. The null case passes its length, since the constructor would
// otherwise stop at the null. The "5" is a separate literal because C++ would take it into the hex
// escape.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeWineStringTest,
    testing::Values(TEscapeCase { "Plain", u"Tisch", "Tisch" },
        TEscapeCase { "BackslashAndQuote", u"C:\\a \"b\"", "C:\\\\a \\\"b\\\"" },
        TEscapeCase { "UmlautBeforeBlank", u"\u00c4 x", "\\xc4 x" },
        TEscapeCase { "UmlautAtEnd", u"St\u00fc", "St\\xfc" },
        // A following hex digit would be read as part of the escape: four digits then.
        TEscapeCase { "UmlautBeforeHexDigit", u"\u00c4bc", "\\x00c4bc" },
        TEscapeCase { "UmlautBeforeDigit", u"\u00dc1", "\\x00dc1" },
        TEscapeCase { "UmlautBeforeNonHexLetter", u"\u00d6g", "\\xd6g" },
        TEscapeCase { "Euro", u"\u20ac", "\\x20ac" },
        TEscapeCase { "ControlLetters", u"a\tb\nc\r\x1b", "a\\tb\\nc\\r\\e" },
        TEscapeCase { "OctalBeforeOctalDigit", std::u16string(u"\x01") + u"5", "\\0015" },
        TEscapeCase { "OctalAlone", std::u16string(u"a\0b", 3), "a\\0b" },
        TEscapeCase { "DeleteStaysRaw", u"\x7f", "\x7f" }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EscapeWineStringTest, KeyPathsEscapeBracketsNotQuotes)
{
    // A section path ends at "]", so brackets need escaping there and a quote does not.
    EXPECT_EQ(EscapeWineString(u"a[b]\"c", '[', ']'), "a\\[b\\]\"c");
}

TEST(WineNameLessTest, OrdersIgnoringCaseByUpperCase)
{
    // By plain code units "B" (0x42) would come before "a" (0x61).
    EXPECT_TRUE(WineNameLess(u"anrichte", u"Bett"));
    // Where one name is the beginning of the other, the shorter comes first.
    EXPECT_TRUE(WineNameLess(u"Sessel", u"sessel01"));
    // Upper-casing puts "_" (0x5f) after the letters, as Wine's order has it.
    EXPECT_TRUE(WineNameLess(u"Zahl", u"_x"));
    // Names that differ just in case are less in neither direction, which makes them equal for a
    // sorted container.
    EXPECT_FALSE(WineNameLess(u"TISCH", u"tisch"));
    EXPECT_FALSE(WineNameLess(u"tisch", u"TISCH"));
}

// The bytes of the hive layout Wine 8 writes, for the cases the app's reader must handle.
TEST(THiveWriterTest, WritesWinesLayout)
{
    THiveWriter hive;
    const std::string furniture = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
    // Values are set out of order on purpose of the check below, which expects them sorted by name
    // with the default value first.
    hive.SetString(furniture, "tab", "a\tb");
    hive.SetString(furniture, "Sessel01:2", "Sessel \"Bequem\" \xc4 \xf6 \xdf \x80");
    hive.SetString(furniture, "", "Default");
    hive.SetDword(furniture, "Zahl", 42);
    hive.SetString(furniture, "Exp", "", THiveWriter::RegExpandSz);
    // The literals are split because C++ would read the letters and digits after \xc4, \xd6 and
    // \xdc as more hex digits.
    hive.SetString(furniture,
        "\xc4"
        "bc",
        "\xc4"
        "a \xd6"
        "f \xdc"
        "1 x");
    std::vector<std::uint8_t> bytes;
    // 32 bytes are enough to force a line break: 23 fit on the first line and 9 go to the next.
    for (int i = 1; i <= 32; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    hive.SetBinary("Software\\vinta\\Plansmith\\1.0\\GadgetsK2", "Bin", bytes);
    // Set as binary first and as a string list next; the single "Multi" line expected below shows
    // that the later call replaces both type and data.
    hive.SetBinary("Software\\vinta\\Plansmith\\1.0\\GadgetsK2", "Multi", { 'a', 0, 0, 0 }, 8);
    // The explicit length of 4 keeps both nulls, which a plain literal would lose.
    hive.SetString("Software\\vinta\\Plansmith\\1.0\\GadgetsK2", "Multi", std::string("a\0b\0", 4),
        THiveWriter::RegMultiSz);
    // A second spelling of a key is the same key.
    hive.SetString("SOFTWARE\\VINTA\\plansmith\\1.0\\gadgetsk2", "Vase", "");

    const std::vector<std::string> lines = SplitLines(hive.Text());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "WINE REGISTRY Version 2");
    EXPECT_EQ(lines[1], ";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "#arch=win64");

    const std::vector<std::string> expectedTail = {
        "@=\"Default\"",
        "\"Exp\"=str(2):\"\"",
        "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\" \\xc4 \\xf6 \\xdf \\x20ac\"",
        "\"tab\"=\"a\\tb\"",
        "\"Zahl\"=dword:0000002a",
        "\"\\x00c4bc\"=\"\\x00c4a \\x00d6f \\x00dc1 x\"",
        "",
        // Only the section line's number and #time differ from key to key.
        "\"Bin\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\",
        "  18,19,1a,1b,1c,1d,1e,1f,20",
        "\"Multi\"=str(7):\"a\\0b\\0\"",
        "\"Vase\"=\"\"",
    };
    // 4 header lines, 3 for the blank, section and time lines, 11 in the tail and 2 for the second
    // section's own pair make 20. It asserts so that the indexing below stays in range.
    ASSERT_EQ(lines.size(), 4u + 3u + expectedTail.size() + 2u);
    EXPECT_EQ(lines[4], "");
    EXPECT_TRUE(lines[5].starts_with("[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] ")) << lines[5];
    EXPECT_TRUE(lines[6].starts_with("#time=")) << lines[6];
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(lines[7 + i], expectedTail[i]) << i;
    EXPECT_TRUE(lines[14].starts_with("[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2] ")) << lines[14];
    EXPECT_TRUE(lines[15].starts_with("#time=")) << lines[15];
    for (std::size_t i = 7; i < expectedTail.size(); ++i)
        EXPECT_EQ(lines[9 + i], expectedTail[i]) << i;
}

TEST(THiveWriterTest, KeysWithOnlySubkeysHaveNoSection)
{
    THiveWriter hive;
    hive.SetString("Software\\Wine\\Explorer", "Desktop", "Default");
    hive.AddKey("Software\\Leer");
    const std::vector<HiveReader::TReadKey> keys = ReadHive(hive.Text());
    // "Software" and "Software\Wine" exist just as parents and get no section, whereas a key added
    // explicitly gets one even without values.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Path, u"Software\\Leer");
    EXPECT_TRUE(keys[0].Values.empty());
    EXPECT_EQ(keys[1].Path, u"Software\\Wine\\Explorer");
}

TEST(THiveWriterTest, ReadsBackEveryCp1252Character)
{
    std::string all;
    // Starts at 1, so the null character is left out; quotes, backslashes and control characters
    // are all in.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    THiveWriter hive;
    hive.SetString("Software\\Test", all, all);
    const auto keys = ReadHive(hive.Text());
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(keys[0].Values.size(), 1u);
    // Used as both name and data, the string goes through both places where the reader unescapes
    // quoted text.
    EXPECT_EQ(keys[0].Values[0].Name, Cp1252ToUtf16(all));
    EXPECT_EQ(keys[0].Values[0].Text, Cp1252ToUtf16(all));
    // Characters beyond ASCII must appear as escapes, so no byte of the file depends on a code
    // page.
    for (const char c : hive.Text())
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

} // namespace
