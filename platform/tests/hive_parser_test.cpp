// SPDX-License-Identifier: MIT
#include "hiveparser.h"
#include "piecereader.h"
#include "textutil.h"

#include <QChar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>
#include <stdexcept>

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

    for (const auto* absent :
        { u"Software\\A\\Bee", u"Software\\A\\B\\C", u"Softwar", u"\\Software\\A\\B", u"Other" })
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
        names.emplace_back(v.Name);
    EXPECT_EQ(names,
        (std::vector<std::u16string> { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"AfterCont",
            u"BigByte", u"Spaced", u"Tail", u"Last" }));
    for (const auto* name :
        { u"Unterminated", u"NoType", u"BadHex", u"Cont", u"BigByte", u"Tail", u"Last" }) {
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

namespace {

// A plain reader that walks every line the way wineserver loads a file, without the
// lookup's shortcuts: what FindKey must agree with.
struct TReference {
    bool Found = false;
    std::vector<std::pair<std::u16string, std::pair<std::uint32_t, std::string>>> Values;
};

std::u16string Canonical(std::u16string_view path)
{
    std::u16string out;
    for (const char16_t unit : path) {
        if (unit == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out += unit;
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return FoldCase(out);
}

TReference ReferenceLookup(const std::string& file, std::u16string_view keyPath)
{
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < file.size();) {
        const std::size_t nl = file.find('\n', pos);
        std::string line = file.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (nl != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = nl == std::string::npos ? file.size() : nl + 1;
    }
    const std::u16string target = Canonical(keyPath);
    TReference ref;
    enum { None, Other, Target } key = None;
    const auto skip = [](const std::string& s, std::size_t i) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        return i;
    };
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& s = lines[n];
        std::size_t p = skip(s, 0);
        if (p == s.size())
            continue;
        if (s[p] == '[') {
            std::u16string path;
            key = None;
            if (!DecodeString(s, p + 1, ']', path) || (!path.empty() && path[0] == u'\\'))
                continue;
            const std::u16string canonical = Canonical(path);
            key = canonical == target ? Target : Other;
            if (canonical == target || canonical.starts_with(target + u"\\")
                || (target.empty() && !canonical.empty()))
                ref.Found = true;
            continue;
        }
        if ((s[p] != '"' && s[p] != '@') || key == None)
            continue;
        std::u16string name;
        if (s[p] == '"') {
            const auto after = DecodeString(s, p + 1, '"', name);
            if (!after)
                continue;
            p = *after;
        } else {
            ++p;
        }
        p = skip(s, p);
        if (p >= s.size() || s[p] != '=')
            continue;
        p = skip(s, p + 1);
        std::uint32_t type = kRegNone;
        std::string data;
        bool ok = true;
        const std::string rest = s.substr(p);
        char* end = nullptr;
        if (rest.starts_with("\"") || rest.starts_with("str:\"") || rest.starts_with("str(2):\"")
            || rest.starts_with("str(7):\"")) {
            type = rest[0] == '"'          ? kRegSz
                : rest.starts_with("str:") ? kRegSz
                : rest[4] == '2'           ? kRegExpandSz
                                           : kRegMultiSz;
            std::u16string text;
            ok = DecodeString(rest, rest.find('"') + 1, '"', text).has_value();
            data = Utf16Le(text);
        } else if (rest.starts_with("dword:")) {
            type = kRegDword;
            const auto dword = static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16));
            data.assign(reinterpret_cast<const char*>(&dword), 4);
        } else if (rest.starts_with("hex:") || rest.starts_with("hex(")) {
            std::size_t q = 4;
            type = kRegBinary;
            if (rest[3] == '(') {
                type = static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 4, &end, 16));
                q = static_cast<std::size_t>(end - rest.c_str());
                ok = rest.compare(q, 2, "):") == 0;
                q += 2;
            }
            std::string buf = rest;
            while (ok) {
                while (q < buf.size() && std::isxdigit(static_cast<unsigned char>(buf[q]))) {
                    const unsigned long byte = std::strtoul(buf.c_str() + q, &end, 16);
                    if (byte > 0xFF) {
                        ok = false;
                        break;
                    }
                    data += static_cast<char>(byte);
                    q = skip(buf, static_cast<std::size_t>(end - buf.c_str()));
                    if (q < buf.size() && buf[q] == ',')
                        ++q;
                    q = skip(buf, q);
                }
                if (!ok)
                    break;
                q = skip(buf, q);
                if (q == buf.size())
                    break;
                if (buf[q] != '\\' || n + 1 >= lines.size()) {
                    ok = false;
                    break;
                }
                buf = lines[++n];
                q = skip(buf, 0);
            }
        } else {
            ok = false;
        }
        if (key != Target)
            continue;
        if (!ok) {
            type = kRegNone;
            data.clear();
        }
        const std::u16string folded = FoldCase(name);
        auto it = std::find_if(
            ref.Values.begin(), ref.Values.end(), [&](const auto& v) { return v.first == folded; });
        if (it == ref.Values.end())
            ref.Values.push_back({ folded, { type, data } });
        else
            it->second = { type, data };
    }
    return ref;
}

// Both lookups found exactly the same: result, values, their order, data and lines.
void ExpectSameValues(TKeyLookup lookup, const TKeyValues& values, TKeyLookup wholeLookup,
    const TKeyValues& whole, const std::string& what)
{
    ASSERT_EQ(lookup, wholeLookup) << what;
    ASSERT_EQ(values.Values().size(), whole.Values().size()) << what;
    for (std::size_t i = 0; i < whole.Values().size(); ++i) {
        const TValue& a = values.Values()[i];
        const TValue& b = whole.Values()[i];
        EXPECT_EQ(a.Name, b.Name) << what << i;
        EXPECT_EQ(a.Type, b.Type) << what << i;
        EXPECT_EQ(a.Data, b.Data) << what << i;
        ASSERT_EQ(a.Lines.size(), b.Lines.size()) << what << i;
        for (std::size_t k = 0; k < a.Lines.size(); ++k) {
            EXPECT_EQ(a.Lines[k].Begin, b.Lines[k].Begin) << what << i;
            EXPECT_EQ(a.Lines[k].End, b.Lines[k].End) << what << i;
        }
        EXPECT_EQ(values.Find(b.Name), static_cast<int>(i)) << what << i;
    }
}

// The lookup over the file read piece by piece finds exactly what it finds over the whole
// file.
void ExpectSameWhenReadInPieces(const std::string& file, std::u16string_view key, const TKeyValues& whole,
    TKeyLookup lookup, std::size_t pieceSize, std::size_t readSize, const std::string& what)
{
    TPieceReader reader(file, readSize);
    TKeyValues values;
    const TKeyLookup found = FindKey(reader, key, values, pieceSize);
    ExpectSameValues(found, values, lookup, whole,
        what + " pieces " + std::to_string(pieceSize) + "/" + std::to_string(readSize));
}

// Piece by piece, and with every section line decoded, the lookup finds what it finds over
// the whole file.
void ExpectSameInPieces(const std::string& file, std::u16string_view key, const std::string& what)
{
    TKeyValues whole;
    const TKeyLookup lookup = FindKey(file, key, whole);
    TKeyValues decoded;
    const TKeyLookup decodedLookup = FindKeyDecodingEverySection(file, key, decoded);
    ExpectSameValues(decodedLookup, decoded, lookup, whole, what + " every section decoded");
    for (const auto& [pieceSize, readSize] :
        { std::pair<std::size_t, std::size_t> { 1, 1 }, { 5, 2 }, { 16, 16 }, { 64, 7 } })
        ExpectSameWhenReadInPieces(file, key, whole, lookup, pieceSize, readSize, what);
}

void ExpectSameAsReference(const std::string& file, std::u16string_view key, const std::string& what)
{
    ExpectSameInPieces(file, key, what);
    TKeyValues values;
    const TKeyLookup lookup = FindKey(file, key, values);
    if (lookup == TKeyLookup::Unparseable)
        return;
    const TReference ref = ReferenceLookup(file, key);
    ASSERT_EQ(lookup == TKeyLookup::Found, ref.Found) << what << testing::PrintToString(file);
    ASSERT_EQ(values.Values().size(), ref.Values.size()) << what << testing::PrintToString(file);
    for (std::size_t i = 0; i < ref.Values.size(); ++i) {
        const TValue& value = values.Values()[i];
        EXPECT_EQ(FoldCase(value.Name), ref.Values[i].first) << what << i;
        EXPECT_EQ(value.Type, ref.Values[i].second.first) << what << i;
        EXPECT_EQ(value.Data, ref.Values[i].second.second) << what << i;
        // Cutting a value's lines out must leave a file in which the key no longer has it.
        TKeyValues after;
        FindKey(WithoutRanges(file, { value.Lines.begin(), value.Lines.end() }), key, after);
        EXPECT_LT(after.Find(value.Name), 0) << what << i;
    }
}

// Several keys looked up in one pass, over the whole file and read in pieces, find for each
// what a lookup of it alone finds, also with keys given twice (in other case) and a path
// no key can have.
void ExpectFindKeysFindsWhatFindKeyFinds(
    const std::string& file, std::span<const std::u16string> keys, const std::string& what)
{
    std::vector<std::u16string> paths(keys.begin(), keys.end());
    paths.push_back(FoldCase(keys.front()));
    paths.push_back(u"\\A");
    for (std::size_t k = 0; paths.size() < 12; ++k)
        paths.push_back(u"K" + Cp1252ToUtf16(std::to_string(k)));
    paths.push_back(keys.back());
    std::vector<TKeyValues> values(paths.size() - 1);
    EXPECT_THROW(FindKeys(file, paths, values), std::invalid_argument) << "a table short";
    values.resize(paths.size());
    const std::vector<TKeyLookup> lookups = FindKeys(file, paths, values);
    TPieceReader reader(file, 7);
    std::vector<TKeyValues> inPieces(paths.size());
    const std::vector<TKeyLookup> piecesLookups = FindKeys(reader, paths, inPieces, 16);
    ASSERT_EQ(lookups.size(), paths.size());
    ASSERT_EQ(piecesLookups.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TKeyValues alone;
        const TKeyLookup lookup = FindKey(file, paths[i], alone);
        ExpectSameValues(lookups[i], values[i], lookup, alone, what + "FindKeys " + std::to_string(i) + " ");
        ExpectSameValues(piecesLookups[i], inPieces[i], lookup, alone,
            what + "FindKeys in pieces " + std::to_string(i) + " ");
    }
}

} // namespace

// The lookup jumps between section lines and reads the lines before a match only when a
// hex list might swallow it; generated hives full of such lists, cut at every length,
// must read exactly as a line-by-line reader reads them (and, under the sanitizers,
// without an out-of-bounds read).
TEST(HiveFindKey, AgreesWithALineByLineReaderOnGeneratedAndTruncatedHives)
{
    const char* pieces[] = {
        "[A] 1",
        "[a]",
        " [A\\\\B]",
        "[A\\\\\\\\B\\\\]",
        "[B]",
        "[\\\\A]",
        "[A",
        "[]",
        "[A\\]x]",
        "\"v\"=\"1\"",
        "\"V\"=str(2):\"%x%\\\\y\"",
        "@=\"d\"",
        "\"w\"=dword:2a",
        "\"h\"=hex:01,02,\\",
        "  03,\\",
        "  04",
        "\"bad\"=hex:zz",
        "\"u\"=\"open",
        "\"e\" = hex(7):41,00,\\",
        "#time=1",
        ";c",
        "",
        "noise",
        "\"n\" \"x\"",
        "\"x\\\"y\"=\"a\\\\\"",
        "\"k\"=hex(2):\\",
        "\t[B]\r",
    };
    const std::u16string keys[] = { u"A", u"A\\B", u"B", u"", u"C" };
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string file(kHeaderLine);
        file += '\n';
        const unsigned count = 3 + next() % 14;
        for (unsigned k = 0; k < count; ++k)
            file.append(pieces[next() % std::size(pieces)]).append("\n");
        for (const auto& key : keys)
            ExpectSameAsReference(file, key, "round " + std::to_string(round) + " ");
        ExpectFindKeysFindsWhatFindKeyFinds(file, keys, "round " + std::to_string(round) + " ");
        if (HasFailure())
            return;
    }

    // A real hive cut at every byte, and with single bytes overwritten.
    const std::string hive = Header(R"(;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\vinta\\Plansmith\\1.0\\Directories] 1797901470
#time=1dd91b06639fb98
"Agency"="C:\\Programme\\Plansmith\\Agency"
"ImportUNI"=str(2):"%USERPROFILE%\\Import"

[Software\\vinta\\Plansmith\\1.0\\GadgetsK2] 1797901471
"Bin"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\
  18,19,1a,1b,1c,1d,1e,1f,20
"Multi"=str(7):"a\0b\0"
"\x00c4bc"="\x00c4a \xdf \x20ac"
)");
    const std::u16string hiveKeys[] = { u"Software\\vinta\\Plansmith\\1.0\\GadgetsK2",
        u"Software\\vinta\\Plansmith\\1.0\\Directories", u"Software" };
    const char garbage[] = { '[', ']', '\\', '"', '\n', '\r', ',', 'x', '\x80', '\xc3', '\0', '=' };
    for (std::size_t length = 0; length <= hive.size(); ++length) {
        const std::string cut = hive.substr(0, length);
        std::string changed = hive;
        changed[length % hive.size()] = garbage[length % std::size(garbage)];
        for (const auto& key : hiveKeys) {
            ExpectSameAsReference(cut, key, "cut at " + std::to_string(length) + " ");
            ExpectSameAsReference(changed, key, "byte " + std::to_string(length) + " changed ");
        }
        ExpectFindKeysFindsWhatFindKeyFinds(cut, hiveKeys, "cut at " + std::to_string(length) + " ");
        ExpectFindKeysFindsWhatFindKeyFinds(
            changed, hiveKeys, "byte " + std::to_string(length) + " changed ");
        if (HasFailure())
            return;
    }
}

// Inside a key the lookup looks for the next section line 64 or 16 bytes at a time: a '['
// that begins a line, after blanks or none, wherever it falls in those blocks and however
// long the blanks before it run (into the block before, from a block's first byte), is a
// section line; one after any other byte, or in a value's text after blanks, is not.
TEST(HiveFindKey, SectionLinesAreFoundWhereverTheyFallInTheBlocksSearched)
{
    const char* lines[] = {
        "[A] 1",
        "[B] 2",
        "[a\\c]",
        "[C]",
        "\"v\"=\"x [A] y\"",
        "\"w\"=\"[B]\"",
        "\"W\"=\"\t[C]\"",
        "x[A]",
        "\"h\"=hex:01,\\",
        "@=\"d\"",
        "#time=1",
        // Paths that run past a block, follow a long key's form for 32 bytes and more, hold
        // an escaped ']' or have none.
        "[Bxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx] 3",
        "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 4",
        "[software\\\\Vinta\\\\plansmith\\\\1.0\\\\GadgetK2] 5",
        "[B\\]x] 6",
        "[B\\]x",
        "[C\\\\] 7",
        "[B x",
    };
    const char blanks[] = { ' ', '\t', '\v', '\f', '\r' };
    const std::u16string keys[] = { u"A", u"B", u"C", u"Software\\vinta\\Plansmith\\1.0\\FurnitureK2",
        u"Software\\vinta\\Plansmith\\1.0\\GadgetK" };
    std::uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (std::size_t pad = 0; pad < 130; ++pad) {
        for (int round = 0; round < 3; ++round) {
            std::string file(kHeaderLine);
            file += "\n;" + std::string(pad, 'x') + "\n[A]\n";
            for (unsigned k = 0; k < 24; ++k) {
                const unsigned lead = next() % 4 == 0 ? next() % 70 : 0;
                for (unsigned b = 0; b < lead; ++b)
                    file += blanks[next() % std::size(blanks)];
                file.append(lines[next() % std::size(lines)]).append("\n");
                if (next() % 3 == 0)
                    file.append("\"v")
                        .append(std::to_string(k))
                        .append("\"=\"")
                        .append(next() % 90, 'y')
                        .append("\"\n");
            }
            for (const auto& key : keys)
                ExpectSameAsReference(
                    file, key, "pad " + std::to_string(pad) + " round " + std::to_string(round) + " ");
            if (HasFailure())
                return;
        }
    }
}

// Read piece by piece, the lookup keeps only a window of the file: a key whose section
// spans many pieces, section lines that only look like the key (in a value's text, in a
// hex list's continuation across a piece's end, in other case), CR LF cut between its two
// bytes, and a NUL or a bad architecture far behind the key all read as over the whole
// file.
TEST(HiveFindKey, ReadInPiecesFindsWhatTheWholeFileHolds)
{
    std::string body = ";; comment\n\n#arch=win64\n";
    for (int k = 0; k < 40; ++k) {
        body += "\n[Software\\\\Other" + std::to_string(k) + "] 1\r\n#time=1\r\n";
        body += "\"Look\"=\"[Software\\\\vinta\\\\Key] x\"\n";
        body += "\"Bin\"=hex:01,02,\\\n  03,\\\n[Software\\\\vinta\\\\Key] 2\n";
    }
    body += "\n[software\\\\VINTA\\\\key] 3\n";
    for (int v = 0; v < 300; ++v)
        body += "\"Name" + std::to_string(v) + "\"=\"Text \\x20ac " + std::to_string(v) + "\"\r\n";
    body += "\"List\"=hex(7):41,00,\\\n  42,00,\\\n[Software\\\\Inside] 4\n  00,00\n";
    body += "\n[Software\\\\vinta\\\\Key\\\\Sub] 5\n\"s\"=\"t\"\n";
    body += "\n[Software\\\\vinta\\\\Key] 6\n\"Name7\"=\"again\"\n@=\"default\"";
    const std::string file = Header(body);
    const std::u16string keys[] = { u"Software\\vinta\\Key", u"Software\\Inside", u"Software\\vinta",
        u"Software\\Other39", u"Software\\None" };
    for (const auto& key : keys) {
        TKeyValues whole;
        const TKeyLookup lookup = FindKey(file, key, whole);
        for (const std::size_t pieceSize : { 1u, 2u, 3u, 17u, 100u, 4096u, 1u << 20 })
            ExpectSameWhenReadInPieces(file, key, whole, lookup, pieceSize, pieceSize, "piece");
    }
    TKeyValues whole;
    ASSERT_EQ(FindKey(file, u"Software\\vinta\\Key", whole), TKeyLookup::Found);
    EXPECT_EQ(whole.Values().size(), 302u);
    EXPECT_EQ(StringData(whole.Values()[7].Data), u"again");
    EXPECT_EQ(whole.Values()[7].Lines.size(), 2u);

    // Refused, with no values, however far behind the key the fault lies.
    const std::string nul = std::string("\n\"z\"=\"a") + '\0' + "b\"\n";
    const std::string arch = "\n[Broken\n#arch=win32\n";
    for (const std::string& tail : { nul, arch, arch + nul }) {
        const std::string bad = file + tail;
        TKeyValues values;
        ASSERT_EQ(FindKey(bad, u"Software\\vinta\\Key", values), TKeyLookup::Unparseable);
        EXPECT_TRUE(values.Values().empty());
        for (const std::size_t pieceSize : { 1u, 64u, 4096u })
            ExpectSameWhenReadInPieces(bad, u"Software\\vinta\\Key", values, TKeyLookup::Unparseable,
                pieceSize, pieceSize, "fault behind the key");
    }
}

// Inside a key, a section line whose path bytes leave the key's plain form at a plain
// character is passed over without decoding; every other way of writing a path (escapes,
// case, doubled or trailing separators, UTF-8, an escaped ']') is decoded. Each line must
// name the key, another key or no key exactly as the full decoding says, also when a hex
// list swallows it, and leave the lines after it inside or outside a key as Wine would.
TEST(HiveFindKey, SectionLinesWrittenInEveryWayMatchAsDecoded)
{
    struct Case {
        std::string line;
        bool names; // the key or a subkey of it
    };
    const Case cases[] = {
        { R"([Software\\vinta\\Key])", true },
        { R"([software\\VINTA\\kEY])", true },
        { R"(  [Software\\vinta\\Key]  )", true },
        { "[Software\\\\vinta\\\\Key]\r", true },
        { R"([\x0053oftware\\vinta\\Key])", true },
        { R"([So\x66tware\\vinta\\Key])", true },
        { R"([Software\\vinta\\\x004bey])", true },
        { R"([Software\\vinta\\\x4bey])", false }, // \x takes up to four digits
        { R"([Software\\vinta\\\113ey])", true },
        { R"([Software\\vinta\\Ke\y])", true },
        { R"([Software\x5cvinta\\Key])", true }, // an escaped separator
        { R"([Software\134vinta\\Key])", true },
        { R"([Software\\\\vinta\\Key])", true },
        { R"([Software\\vinta\\Key\\])", true },
        { R"([Software\\vinta\\Key\\\\])", true },
        { R"([Software\\vinta\\Key\\Sub])", true },
        { "[Software\\\\vinta\\\\\xe2\x84\xaa"
          "ey]",
            true }, // KELVIN SIGN folds to 'k'
        { R"([Software\\vinta\\Key\])", false }, // ']' escaped: no end
        { R"([Software\\vinta\\Key)", false },
        { R"([\\Software\\vinta\\Key])", false }, // Wine refuses a leading '\'
        { R"([Software\vinta\Key])", false }, // "\v" is a vertical tab
        { R"([Software\\vinta\\Kex])", false },
        { R"([Software\\vinta\\Keys])", false },
        { R"([Software\\vinta\\Ke])", false },
        { R"([Software\\vinta\\K\]ey])", false },
        { R"([Software\\vinta\\Key\x])", false },
        { "[Software\\\\vinta\\\\Key\t]", false },
        { R"([Software\\vint\a\\Key])", false },
        { R"([Software\\vintb\\Key])", false },
        { R"([Software\\vintb\\Key)", false },
        { R"([Software\\vintb\\Key\])", false },
        { R"([Software\\vintb\\Key\\\])", false },
        { R"([Software\\vintb\\Key\\])", false },
        { R"([Software\\vintb\]x] 1)", false },
        { R"([Software\\vintb\\\\] 1)", false },
        { "[Softwarx\n]", false }, // the ']' of the next line ends nothing
        { "[Softwarx\\\n]", false },
        { R"([Control Panel\\Desktop])", false },
        { "[]", false },
        { "[S\xc3\xb6"
          "ftware]",
            false },
    };
    const std::u16string key = u"Software\\vinta\\Key";
    for (const Case& c : cases) {
        for (const bool swallowed : { false, true }) {
            // The line inside another key (a hex list there may swallow it), and after it
            // a hex list that swallows the next section line only inside a key.
            const std::string file
                = Header("\n[Other] 1\n\"a\"=\"b\"\n" + std::string(swallowed ? "\"h\"=hex:01,\\\n" : "")
                    + c.line + " 2\n\"v\"=\"x\"\n\"z\"=hex:02,\\\n[Tail] 3\n\"w\"=\"y\"\n");
            const std::string what = c.line + (swallowed ? " swallowed " : " ");
            for (const std::u16string& k : { key, std::u16string(u"Tail"), std::u16string(u"Other") })
                ExpectSameAsReference(file, k, what);
            TKeyValues values;
            EXPECT_EQ(
                FindKey(file, key, values), !swallowed && c.names ? TKeyLookup::Found : TKeyLookup::NoKey)
                << what;
        }
    }

    // A NUL refuses the file wherever the lookup finds it: in a section line passed over
    // by its bytes (before, at and after where it leaves the key's form), between such
    // lines, in the key's own section.
    const std::string withNul[] = { "[Softw?are\\\\vinta\\\\Key] 2\n", "[Software\\\\vintb?\\\\Key] 2\n",
        "[Software\\\\vintb\\\\K?ey] 2\n", "[Software\\\\vintb\\\\Key]? 2\n", "[Other2] 2\n\"x\"=\"?\"\n",
        "[Software\\\\vinta\\\\Key] 2\n\"v\"=\"?\"\n", "[Other2] 2\n?" };
    for (std::string tail : withNul) {
        std::replace(tail.begin(), tail.end(), '?', '\0');
        const std::string file = Header("\n[Other] 1\n\"a\"=\"b\"\n" + tail + "\n[Tail] 3\n\"w\"=\"y\"\n");
        for (const std::u16string& k : { key, std::u16string(u"Tail") }) {
            TKeyValues values;
            EXPECT_EQ(FindKey(file, k, values), TKeyLookup::Unparseable) << testing::PrintToString(tail);
            EXPECT_TRUE(values.Values().empty());
            ExpectSameInPieces(file, k, "NUL");
        }
    }

    // A key whose plain form stops early: at a character outside printable ASCII, at a ']'.
    const Case umlaut[] = {
        { R"([Software\\vinta\\K\x00e4y])", true },
        { "[Software\\\\vinta\\\\K\xc3\xa4y]", true },
        { "[Software\\\\vinta\\\\K\xc3\x84Y]", true },
        { R"([Software\\vinta\\Kay])", false },
        { R"([Software\\vintb\\K\x00e4y])", false },
    };
    const Case bracket[] = {
        { R"([Software\\a\]b])", true },
        { R"([Software\\a\x005db])", true },
        { R"([Software\\a\\]b])", false },
        { R"([Software\\ab])", false },
    };
    for (const auto& [target, list] :
        { std::pair { std::u16string(u"Software\\vinta\\K\u00e4y"), std::span<const Case>(umlaut) },
            std::pair { std::u16string(u"Software\\a]b"), std::span<const Case>(bracket) } }) {
        for (const Case& c : list) {
            const std::string file = Header("\n[Other] 1\n" + c.line + " 2\n\"v\"=\"x\"\n");
            ExpectSameAsReference(file, target, c.line);
            TKeyValues values;
            EXPECT_EQ(FindKey(file, target, values), c.names ? TKeyLookup::Found : TKeyLookup::NoKey)
                << c.line;
        }
    }
}

// A name given again and again is one value with the last data and every line, in file
// order, wherever its lines went as they grew; erasing a value leaves the others whole.
TEST(HiveKeyValues, ANameGivenAgainAndAgainKeepsEveryLine)
{
    std::string body = "[K]\n\"first\"=\"1\"\n";
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back("\"A\"=\"" + std::to_string(i) + "\"\n");
        body += lines.back();
        if (i % 300 == 0)
            body += "\"b" + std::to_string(i) + "\"=dword:" + std::to_string(i) + "\n";
    }
    lines.push_back("\"a\"=\"x\"\n"); // shorter data last
    body += lines.back();
    const std::string file = Header(body);
    TKeyValues values;
    ASSERT_EQ(FindKey(file, u"K", values), TKeyLookup::Found);
    ASSERT_EQ(values.Values().size(), 6u);
    const TValue& a = values.Values()[1];
    EXPECT_EQ(a.Name, u"A");
    EXPECT_EQ(a.Data, Utf16Le(u"x"));
    ASSERT_EQ(a.Lines.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(file.substr(a.Lines[i].Begin, a.Lines[i].End - a.Lines[i].Begin), lines[i]) << i;

    TKeyValues moved = std::move(values);
    moved.Erase(1);
    ASSERT_EQ(moved.Values().size(), 5u);
    EXPECT_LT(moved.Find(u"a"), 0);
    EXPECT_EQ(moved.Find(u"FIRST"), 0);
    EXPECT_EQ(moved.Values()[0].Data, Utf16Le(u"1"));
    EXPECT_EQ(moved.Find(u"b900"), 4);
    EXPECT_EQ(moved.Values()[4].Data, std::string("\0\x09\0\0", 4)); // 0x900
}

// A name is found by any name equal to it ignoring case, whatever its length and wherever
// the units that fold to the same one stand (the KELVIN SIGN folds to 'k'), also after
// values before it were erased.
TEST(HiveKeyValues, NamesAreFoundIgnoringCaseWhateverTheirLengthAndTheHashSeed)
{
    std::vector<std::u16string> names { u"K", u"KEY", u"KEYS", u"KEYSK", u"Ke\u00c4YsKEYk",
        u"SOFTWARE\\KEY\\KEY12" };
    // Enough more for the table to grow several times.
    for (int i = 0; i < 3000; ++i)
        names.push_back(u"Name" + std::u16string(static_cast<std::size_t>(i % 7), u'x')
            + Cp1252ToUtf16(std::to_string(i)));
    for (const std::uint64_t seed :
        { TKeyValues::ProcessSeed(), std::uint64_t { 0 }, std::uint64_t { 1 }, ~std::uint64_t { 0 } }) {
        TKeyValues values(seed);
        for (const std::u16string& name : names)
            values.Merge(TValue { name, kRegSz, {}, {} });
        ASSERT_EQ(values.Values().size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::u16string kelvin = FoldCase(names[i]);
            std::replace(kelvin.begin(), kelvin.end(), u'k', u'\u212a');
            ASSERT_EQ(values.Find(FoldCase(names[i])), static_cast<int>(i)) << i;
            ASSERT_EQ(values.Find(kelvin), static_cast<int>(i)) << i;
        }
        EXPECT_LT(values.Find(u"KEYSKE"), 0);

        // Erasing a value moves the later ones down by one: every name left is found at
        // its new place, the erased ones nowhere.
        std::vector<std::u16string> left = names;
        for (const std::size_t index : { std::size_t { 0 }, names.size() / 2, names.size() - 3 }) {
            values.Erase(index);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
        }
        ASSERT_EQ(values.Values().size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(values.Values()[i].Name, left[i]) << i;
            ASSERT_EQ(values.Find(left[i]), static_cast<int>(i)) << i;
        }
        EXPECT_LT(values.Find(names[0]), 0);
        EXPECT_LT(values.Find(names.back()), 0);
    }
}
