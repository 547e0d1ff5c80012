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

TEST(HiveFindKey, EveryValueTypeOfAWine8Hive)
{
    const std::string file = Header(R"(;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\vinta\\Plansmith\\1.0\\FurnitureK2] 1797901486
#time=1dd91b06f952564
@="Default"
"Exp"=str(2):"%USERPROFILE%\\x"
"Plain"=str:"p"
"Multi"=str(7):"a\0b\0"
"Zahl"=dword:0000002a
"Bin"=hex:01,02,03,\
  04,05
"Typed"=hex(2):41,00,00,00
"Empty"=""
"Sessel01:2"="Sessel \"Bequem\" \xc4 \x20ac"
)");
    TKeyValues values;
    ASSERT_EQ(FindKey(file, u"software\\VINTA\\plansmith\\1.0\\furniturek2", values), TKeyLookup::Found);
    struct Case {
        std::u16string name;
        std::uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        { u"", kRegSz, Utf16Le(u"Default") },
        { u"exp", kRegExpandSz, Utf16Le(u"%USERPROFILE%\\x") },
        { u"Plain", kRegSz, Utf16Le(u"p") },
        { u"Multi", kRegMultiSz, Utf16Le(std::u16string(u"a\0b\0", 4)) },
        { u"Zahl", kRegDword, std::string("\x2a\0\0\0", 4) },
        { u"Bin", kRegBinary, "\x01\x02\x03\x04\x05" },
        { u"Typed", kRegExpandSz, std::string("A\0\0\0", 4) },
        { u"Empty", kRegSz, std::string(2, '\0') },
        { u"Sessel01:2", kRegSz, Utf16Le(u"Sessel \"Bequem\" \u00c4 \u20ac") },
    };
    ASSERT_EQ(values.Values().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::optional<TValue> value = Lookup(values, c.name);
        ASSERT_TRUE(value.has_value()) << i;
        EXPECT_EQ(value->Type, c.type) << i;
        EXPECT_EQ(value->Data, c.data) << i;
        EXPECT_TRUE(NamesEqual(values.Values()[i].Name, c.name)) << "file order, " << i;
    }
}

TEST(HiveFindKey, MalformedValueLinesBecomeEmptyValuesAndSwallowWhatWineSwallows)
{
    const std::string file = Header(R"(
[K]
"Unterminated"="abc
"NoType"=sz:"x"
"BadHex"=hex:01,zz
"Cont"=hex:01,\
"Swallowed"="looks like a value"
"AfterCont"="real"
"BigByte"=hex:100
"Spaced" = "ok"
noise line
"NoEquals" "x"
"Tail"=hex:0a,\
[K]
"Last"=hex:ff,\
)");
    TKeyValues values;
    ASSERT_EQ(FindKey(file, u"K", values), TKeyLookup::Found);
    std::vector<std::u16string> names;
    for (const auto& v : values.Values())
        names.emplace_back(v.Name);
    EXPECT_EQ(names,
        (std::vector<std::u16string> { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"AfterCont",
            u"BigByte", u"Spaced", u"Tail", u"Last" }));
    for (const auto* name :
        { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"BigByte", u"Tail", u"Last" }) {
        EXPECT_EQ(Lookup(values, name)->Type, kRegNone) << Shown(name);
        EXPECT_TRUE(Lookup(values, name)->Data.empty()) << Shown(name);
    }
    EXPECT_EQ(Lookup(values, u"Spaced")->Data, Utf16Le(u"ok"));
    // "Cont" takes the line after it, so "Swallowed" is no value; "Tail" takes the "[K]".
    const TValue cont = *Lookup(values, u"Cont");
    ASSERT_EQ(cont.Lines.size(), 1u);
    EXPECT_EQ(file.substr(cont.Lines[0].Begin, cont.Lines[0].End - cont.Lines[0].Begin),
        "\"Cont\"=hex:01,\\\n\"Swallowed\"=\"looks like a value\"\n");
    const TValue tail = *Lookup(values, u"Tail");
    EXPECT_EQ(file.substr(tail.Lines[0].Begin, tail.Lines[0].End - tail.Lines[0].Begin),
        "\"Tail\"=hex:0a,\\\n[K]\n");
}

TEST(HiveFindKey, ASectionLineInsideAHexListOpensNoKey)
{
    // The fast scan sees "[Fake]" and "[Fake2]" as section lines; only an exact read of
    // the lines before shows they belong to the lists.
    const std::string file = Header(R"(
[Real]
"Path"="C:\\dir"
"Bin"=hex:01,\
[Fake]
"x"="in Real"
"Bin2"=hex:01,\
  02,\
  [Fake2]
[After]
)");
    TKeyValues values;
    EXPECT_EQ(FindKey(file, u"Fake", values), TKeyLookup::NoKey);
    EXPECT_EQ(FindKey(file, u"Fake2", values), TKeyLookup::NoKey);
    ASSERT_EQ(FindKey(file, u"Real", values), TKeyLookup::Found);
    EXPECT_TRUE(Lookup(values, u"x").has_value());
    EXPECT_EQ(Lookup(values, u"Bin2")->Type, kRegNone); // "[Fake2]" is no hex list
    EXPECT_EQ(FindKey(file, u"After", values), TKeyLookup::Found);

    // Regression: a swallowed line that Wine would refuse as a section was taken as one
    // that closes "Real", so the lines after it were read as outside any key and the
    // list that swallows "[Fake3]" went unseen: "Fake3" was found, with Real's "v".
    const std::string refused = Header(R"(
[Real]
"Bin"=hex:01,\
[\\refused]
"Bin2"=hex:02,\
[Fake3]
"v"="in Real"
)");
    EXPECT_EQ(FindKey(refused, u"Fake3", values), TKeyLookup::NoKey);
    ASSERT_EQ(FindKey(refused, u"Real", values), TKeyLookup::Found);
    EXPECT_TRUE(Lookup(values, u"v").has_value());
}
