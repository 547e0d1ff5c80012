#include "hiveparser.h"
#include "textutil.h"

#include <gtest/gtest.h>

using namespace Platform::Hive;
using Platform::Cp1252ToUtf16;
using Platform::Utf16ToCp1252;

namespace {

std::string Header(std::string_view body)
{
    return std::string(kHeaderLine) + "\n" + std::string(body);
}

std::u16string Decode(std::string_view quoted)
{
    std::u16string out;
    EXPECT_TRUE(DecodeString(quoted, 0, '"', out)) << quoted;
    return out;
}

const TValue* Lookup(const TKeyValues& values, std::u16string_view name)
{
    const int i = values.Find(name);
    return i < 0 ? nullptr : &values.Values()[static_cast<std::size_t>(i)];
}

std::string Utf16Le(std::u16string_view text, bool terminated = true)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    if (terminated)
        out.append(2, '\0');
    return out;
}

} // namespace

TEST(HiveDecodeString, EscapesAsWineReadsThem)
{
    struct Case {
        std::string quoted;
        std::u16string text;
    };
    const Case cases[] = {
        { R"(plain")", u"plain" },
        { R"(a\\b\"c")", u"a\\b\"c" },
        { R"(\a\b\t\n\v\f\r\e")", u"\a\b\t\n\v\f\r\x1b" },
        { R"(\xc4\xf6\xdf \x20ac")", u"\u00c4\u00f6\u00df \u20ac" },
        { R"(\x00c4bc")", u"\u00c4bc" },     // padded to 4 digits before a hex digit
        { R"(\x12345")", u"\u12345" },       // greedy, at most 4 digits
        { R"(\xq")", u"xq" },                // \x without a digit is an x
        { R"(\0\07\101\1017")", std::u16string(u"\0\aAA7", 5) }, // octal, at most 3 digits
        { R"(\q\[\]")", u"q[]" },            // any other escape is the character itself
        { "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\"", u"\u00e4\u20ac\U0001F600" }, // raw UTF-8
        { "a\xff\x80" "b\"", u"ab" },        // invalid UTF-8 bytes are dropped
        { "\xc3" "b\"", u"b" },              // a cut sequence too
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.quoted), c.text) << c.quoted;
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

TEST(HiveText, Cp1252AndCaseFolding)
{
    bool lossless = true;
    EXPECT_EQ(Utf16ToCp1252(u"\u00c4\u20ac\u0153", &lossless), "\xc4\x80\x9c");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Utf16ToCp1252(u"a\u4e00b\U0001F600c\xd800", &lossless), "a?b?c?");
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Cp1252ToUtf16("\x80\xe4"), u"\u20ac\u00e4");
    EXPECT_TRUE(NamesEqual(u"Sessel\u00c4", u"sESSEL\u00e4"));
    EXPECT_TRUE(NamesEqual(u"\u0152", u"\u0153"));
    EXPECT_FALSE(NamesEqual(u"a", u"ab"));
    EXPECT_EQ(StringData(Utf16Le(u"ab") + Utf16Le(u"cd")), u"ab");
    EXPECT_EQ(StringData(""), u"");
}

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
        const TValue* value = Lookup(values, c.name);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->Type, c.type) << i;
        EXPECT_EQ(value->Data, c.data) << i;
        EXPECT_TRUE(NamesEqual(values.Values()[i].Name, c.name)) << "file order, " << i;
    }
}

TEST(HiveFindKey, KeysAndSectionsAsWineBuildsThem)
{
    const std::string file = Header(R"(
[Software\\A\\B] 1
"one"="1"
 [software\\a\\b]
"two"="2"
"ONE"="again"
[Software\\\\A\\C\\] 3
"c"="c"
[Soft\]ware\\x]
"b"="bracket"
[Software\\A\\Bee
"lost"="no closing bracket: no key"
[]
"root"="r"
)");
    TKeyValues values;
    ASSERT_EQ(FindKey(file, u"Software\\A\\B", values), TKeyLookup::Found);
    ASSERT_EQ(values.Values().size(), 2u); // two sections, one key, "one" given twice
    EXPECT_EQ(values.Values()[0].Data, Utf16Le(u"again"));
    EXPECT_EQ(values.Values()[0].Lines.size(), 2u);
    EXPECT_EQ(values.Values()[1].Name, u"two");

    EXPECT_EQ(FindKey(file, u"Software\\A\\C", values), TKeyLookup::Found); // doubled and trailing '\'
    ASSERT_NE(Lookup(values, u"c"), nullptr);
    EXPECT_EQ(FindKey(file, u"Software\\A", values), TKeyLookup::Found); // parent without a section
    EXPECT_TRUE(values.Values().empty());
    EXPECT_EQ(FindKey(file, u"Software", values), TKeyLookup::Found);
    EXPECT_EQ(FindKey(file, u"Soft]ware\\x", values), TKeyLookup::Found);
    EXPECT_NE(Lookup(values, u"b"), nullptr);
    EXPECT_EQ(FindKey(file, u"", values), TKeyLookup::Found);
    EXPECT_NE(Lookup(values, u"root"), nullptr);

    for (const auto* absent : { u"Software\\A\\Bee", u"Software\\A\\B\\C", u"Softwar", u"\\Software\\A\\B", u"Other" })
        EXPECT_EQ(FindKey(file, absent, values), TKeyLookup::NoKey) << Utf16ToCp1252(absent);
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
        names.push_back(v.Name);
    EXPECT_EQ(names, (std::vector<std::u16string> { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"AfterCont",
                                                   u"BigByte", u"Spaced", u"Tail", u"Last" }));
    for (const auto* name : { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"BigByte", u"Tail", u"Last" }) {
        EXPECT_EQ(Lookup(values, name)->Type, kRegNone) << Utf16ToCp1252(name);
        EXPECT_TRUE(Lookup(values, name)->Data.empty()) << Utf16ToCp1252(name);
    }
    EXPECT_EQ(Lookup(values, u"Spaced")->Data, Utf16Le(u"ok"));
    // "Cont" takes the line after it, so "Swallowed" is no value; "Tail" takes the "[K]".
    const TValue& cont = *Lookup(values, u"Cont");
    ASSERT_EQ(cont.Lines.size(), 1u);
    EXPECT_EQ(file.substr(cont.Lines[0].Begin, cont.Lines[0].End - cont.Lines[0].Begin),
              "\"Cont\"=hex:01,\\\n\"Swallowed\"=\"looks like a value\"\n");
    const TValue& tail = *Lookup(values, u"Tail");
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
    EXPECT_NE(Lookup(values, u"x"), nullptr);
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
    EXPECT_NE(Lookup(values, u"v"), nullptr);
}

TEST(HiveFindKey, FilesWineRefuses)
{
    const std::string cases[] = {
        "",
        "WINE REGISTRY Version 1\n[K]\n",
        "REGEDIT4\n[K]\n",
        " WINE REGISTRY Version 2\n[K]\n",
        "WINE REGISTRY Version 2 \n[K]\n",
        Header("#arch=win16\n[K]\n"),
        Header("#arch=win32\n#arch=win64\n[K]\n"),
        Header(std::string("[K]\n\"a\"=\"b\0c\"\n", 15)),
    };
    TKeyValues values;
    for (const auto& file : cases)
        EXPECT_EQ(FindKey(file, u"K", values), TKeyLookup::Unparseable) << testing::PrintToString(file);
    EXPECT_EQ(FindKey("WINE REGISTRY Version 2\r\n[K]\r\n\"a\"=\"b\"\r\n", u"K", values), TKeyLookup::Found);
    EXPECT_EQ(Lookup(values, u"a")->Data, Utf16Le(u"b"));
    EXPECT_EQ(FindKey("WINE REGISTRY Version 2", u"K", values), TKeyLookup::NoKey);
    EXPECT_EQ(FindKey(Header("[K]\n#arch=bogus\n"), u"K", values), TKeyLookup::Found); // a key option there
}

TEST(HiveWithoutRanges, CutsOnlyTheRanges)
{
    EXPECT_EQ(WithoutRanges("aaBBccDDee", { { 6, 8 }, { 2, 4 } }), "aaccee");
    EXPECT_EQ(WithoutRanges("abc", {}), "abc");
    EXPECT_EQ(WithoutRanges("abc", { { 0, 3 } }), "");
}
