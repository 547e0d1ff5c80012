// SPDX-License-Identifier: MIT
#include "registryvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::TRegistryValue;
using Platform::ValueFromLines;
using Platform::ValueLines;

// Value lines as Wine 8 saves them: each reads back to a value that is written again as
// the same bytes.
const char* const kWineLines[] = {
    "\"PathName\"=\"C:\\\\Programme\\\\Plansmith\"\n",
    "@=\"Default\"\n",
    "\"Exp\"=str(2):\"%USERPROFILE%\\\\Import\"\n",
    "\"Empty\"=str(2):\"\"\n",
    "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\" \\xc4 \\xf6 \\xdf \\x20ac\"\n",
    "\"tab\"=\"a\\tb\\r\\n\\e\"\n",
    "\"Zahl\"=dword:0000002a\n",
    "\"\\x00c4bc\"=\"\\x00c4a \\x00d6f \\x00dc1 x\"\n",
    "\"Multi\"=str(7):\"a\\0b\\0\"\n",
    "\"Octal\"=\"\\0017\\1x\\37\"\n",
    // One value on two lines: the parentheses keep the two literals one element.
    ("\"Bin\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
     "  18,19,1a,1b,1c,1d,1e,1f,20\n"),
    "\"NoNul\"=hex(1):41,00\n",
    "\"Odd\"=hex(1):41,00,00\n",
    "\"Nothing\"=hex(0):\n",
    "\"ShortDword\"=hex(4):01,02\n",
    "\"Vase\"=\"\"\n",
};

// Reads the listed lines into a value, writes that value out and compares the text byte for byte.
// Only text is compared, so name, type and data of the parsed value are left to the next test.
// Spellings have to survive too: two bytes of type 1 without a closing NUL must come back as
// hex(1), not as a quoted string.
TEST(RegistryValue, WineLinesRoundTrip)
{
    for (const char* lines : kWineLines) {
        const auto value = ValueFromLines(lines);
        // The value is dereferenced next, so a line that fails to parse ends the test here and the
        // lines after it are not tried.
        ASSERT_TRUE(value) << lines;
        EXPECT_EQ(ValueLines(*value), lines);
    }
}

TEST(RegistryValue, RawValuesAsWineWritesThem)
{
    using namespace std::string_literals;
    // Data holds raw little-endian bytes, and the s suffix keeps the NULs inside them: 2a 00 00 80
    // is written as dword:8000002a. An escape is padded to four digits if a hex digit follows,
    // hence \x00e41 for the units 00e4 and 0031, but \xe4 before the closing quote.
    const struct {
        TRegistryValue Value;
        const char* Lines;
    } cases[] = {
        { { u"Sessel \u00c4", 1, "S\0\xc4\0 \0\x00\x01\0\0"s }, "\"Sessel \\xc4\"=\"S\\xc4 \\x100\"\n" },
        { { u"", 4, "\x2a\0\0\x80"s }, "@=dword:8000002a\n" },
        { { u"Hex", 3, ""s }, "\"Hex\"=hex:\n" },
        { { u"X", 11, "\x01\x02"s }, "\"X\"=hex(b):01,02\n" },
        { { u"A\u00e4", 1,
              "\xe4\0"
              "1\0\0\0"s },
            "\"A\\xe4\"=\"\\x00e41\"\n" },
    };
    // Checks both directions against fixed text, so a mistake shared by reader and writer shows up
    // here.
    for (const auto& c : cases) {
        EXPECT_EQ(ValueLines(c.Value), c.Lines);
        const auto back = ValueFromLines(c.Lines);
        ASSERT_TRUE(back) << c.Lines;
        EXPECT_EQ(back->Name, c.Value.Name);
        EXPECT_EQ(back->Type, c.Value.Type);
        EXPECT_EQ(back->Data, c.Value.Data) << c.Lines;
    }
}

// Empty input, a key header and a comment line give an empty result, which callers can test like a
// bool.
TEST(RegistryValue, NoValueLine)
{
    EXPECT_FALSE(ValueFromLines(""));
    EXPECT_FALSE(ValueFromLines("[Software\\\\x] 0\n"));
    EXPECT_FALSE(ValueFromLines("; comment\n"));
}

} // namespace
