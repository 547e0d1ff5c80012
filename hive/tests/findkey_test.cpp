// SPDX-License-Identifier: MIT
#include "hive.h"
#include "hivetesting.h"
#include "piecereader.h"
#include "referencelookup.h"
#include "testrounds.h"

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

// Runs the key lookup over small hives built as text and checks its answer (Found, NoKey or
// Unparseable) along with the values it gathered. The first two tests state the expected answers
// outright; the later ones mostly hold FindKey to a second reading of the same bytes, by the
// reference reader or, for input in pieces, by FindKey over the whole file, while FindKeys is held
// to FindKey. Inputs and the generator's seed are fixed, so the label of a failure leads back to
// the same bytes. Tests share no state, but one TKeyValues often serves several lookups within a
// test.
TEST(HiveFindKey, KeysAndSectionsAsWineBuildsThem)
{
    // In this raw string "\\" is two bytes, the file's way to write one separator; in the u"..."
    // paths below, the compiler has already made it a single '\'.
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
    // The later line wins the data, while the value keeps the place where its name first appeared
    // and remembers both lines.
    EXPECT_EQ(values.Values()[0].Data, Utf16Le(u"again"));
    EXPECT_EQ(values.Values()[0].Lines.size(), 2u);
    EXPECT_EQ(values.Values()[1].Name, u"two");

    EXPECT_EQ(FindKey(file, u"Software\\A\\C", values), TKeyLookup::Found); // doubled and trailing '\'
    ASSERT_TRUE(Lookup(values, u"c").has_value());
    // values still holds "c" from the lookup before, so finding it empty here also shows that a
    // lookup drops earlier results.
    EXPECT_EQ(FindKey(file, u"Software\\A", values), TKeyLookup::Found); // parent without a section
    EXPECT_TRUE(values.Values().empty());
    EXPECT_EQ(FindKey(file, u"Software", values), TKeyLookup::Found);
    EXPECT_EQ(FindKey(file, u"Soft]ware\\x", values), TKeyLookup::Found);
    EXPECT_TRUE(Lookup(values, u"b").has_value());
    EXPECT_EQ(FindKey(file, u"", values), TKeyLookup::Found);
    EXPECT_TRUE(Lookup(values, u"root").has_value());

    // Near misses: a line without its ']', a child of an existing key, a name cut short by one
    // letter, and a leading '\', which is not forgiven in the path asked for.
    for (const auto* absent :
        { u"Software\\A\\Bee", u"Software\\A\\B\\C", u"Softwar", u"\\Software\\A\\B", u"Other" })
        EXPECT_EQ(FindKey(file, absent, values), TKeyLookup::NoKey) << Shown(absent);
}

TEST(HiveFindKey, FilesWineRefuses)
{
    // All but the empty file contain a [K], so the refusal comes from the header, the architecture
    // lines or the NUL and not from an absent key. The NUL case passes a length because a string
    // built from the bare pointer would stop at that byte.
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
    // A CR before the line's end is no part of the header or of the data, unlike the trailing
    // blank refused above.
    EXPECT_EQ(FindKey("WINE REGISTRY Version 2\r\n[K]\r\n\"a\"=\"b\"\r\n", u"K", values), TKeyLookup::Found);
    EXPECT_EQ(Lookup(values, u"a")->Data, Utf16Le(u"b"));
    // A header without a line end is still a valid hive, just one without keys: NoKey, not
    // Unparseable.
    EXPECT_EQ(FindKey("WINE REGISTRY Version 2", u"K", values), TKeyLookup::NoKey);
    EXPECT_EQ(FindKey(Header("[K]\n#arch=bogus\n"), u"K", values), TKeyLookup::Found); // a key option there
}

// The lookup jumps between section lines and reads the lines before a match only when a
// hex list might swallow it; generated hives full of such lists, cut at every length,
// must read exactly as a line-by-line reader reads them (and, under the sanitizers,
// without an out-of-bounds read).
// A lookup of one name passes over the lines of other plain names without cutting the
// section into lines; each awkward form must still come out as the full parse has it.
TEST(HiveFindKey, OneNameFoundAsTheFullParseHasItInAwkwardSections)
{
    struct TCase {
        const char* What;
        std::string Body;
    };
    // Filler of 870 bytes (10 lines of 21 and 30 of 22), so that the name looked for lies many
    // 64-byte blocks away from the section line or from its next occurrence.
    const std::string many = [] {
        std::string lines;
        for (int i = 0; i < 40; ++i)
            lines += "\"Item" + std::to_string(i) + "\"=\"M\\x00f6bel\"\n";
        return lines;
    }();
    const TCase cases[] = {
        { "escaped name, then plain in other case",
            "[K] 1\n" + many + "\"Ti\\x73ch01\"=\"first\"\n" + many + "\"TISCH01\"=\"last\"\n" },
        { "case variants", "[K] 1\n\"tisch01\"=\"1\"\n" + many + "\"TiScH01\"=\"2\"\n\"tIsch01\"=\"3\"\n" },
        { "in two sections",
            "[K] 1\n\"Tisch01\"=\"1\"\n" + many + "[Other] 2\n\"Tisch01\"=\"other\"\n[k] 3\n" + many
                + "\"TISCH01\"=\"2\"\n" },
        { "hex lists going on",
            "[K] 1\n" + many + "\"h\"=hex:01,02,\\\n  \"Tisch01\"=\"swallowed\"\n" + many
                + "\"e\" = hex(7):41,00,\\\n[Other] 2\n\"Tisch01\"=\"still "
                  "K\"\n\"hexagon\"=\"x\"\n\"v\"=hex:\\\n"
                + "  03\n" + many
                + "\"h\"= hex:01,\\\n\"Tisch01\"=\"swallowed too\"\n\"h\"=\thex:02,\\\n[Other] 4\n" + many },
        { "CRLF",
            "[K] 1\r\n\"Item1\"=\"a\"\r\n\"Tisch01\"=\"crlf\"\r\n\"Item2\"  \r\n\"Item3\"=\r\n" + many },
        { "last line without its end", "[K] 1\n" + many + "\"Tisch01\"=\"end\"" },
        { "last line a name alone", "[K] 1\n" + many + "\"Tisch01\"=\"x\"\n\"Item9\"" },
        { "blanks, long names, bytes past ASCII, no '='",
            "[K] 1\n" + many
                + "  \"Tisch01\" = \"spaced\"\n\"Tisch01Tisch01Tisch01Tisch01Tisch01\"=\"long\"\n"
                + "\"Tisch0\xc3\xbc\"=\"utf-8\"\n\"Tisch01\" \"no equals\"\n\"Item\"\t=\thex:01\n@=\"d\"\n"
                + "\"\"=\"empty\"\n\"Tisch01\" =\t\"tab\"\n" + many + "\"x\\==\"=\"an escaped '='\"\n"
                + many },
    };
    for (const TCase& c : cases) {
        const std::string file = Header(c.Body);
        ExpectSameAsReference(file, u"K", c.What);
        TKeyValues whole;
        // Agreement alone would also hold if both readers found nothing, so the value itself must
        // be there, asked for in lower case whatever the body's spelling.
        ASSERT_EQ(FindKey(file, u"K", whole), TKeyLookup::Found) << c.What;
        ASSERT_GE(whole.Find(u"tisch01"), 0) << c.What;
    }
}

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
    // The empty path is the root, and no piece opens a section for C, so the answer for an absent
    // key is compared as well.
    const std::u16string keys[] = { u"A", u"A\\B", u"B", u"", u"C" };
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so only the upper 16 are
        // used.
        return seed >> 16;
    };
    const int rounds = TestSupport::Rounds(200, 5000);
    for (int round = 0; round < rounds; ++round) {
        std::string file(kHeaderLine);
        file += '\n';
        // 3 to 16 lines a round, enough for a list's trailing '\' to meet a section line or the
        // file's end.
        const unsigned count = 3 + next() % 14;
        for (unsigned k = 0; k < count; ++k)
            file.append(pieces[next() % std::size(pieces)]).append("\n");
        for (const auto& key : keys)
            ExpectSameAsReference(file, key, "round " + std::to_string(round) + " ");
        // FindKeys looks for all the keys in one pass, where one key's section must not hide
        // another's.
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
    // As written in the file, the first two paths share 8+2+5+2+9+2+3+2 = 33 bytes, one more than
    // JudgeWide compares. Looking for one, it answers Unsure at the other's line, and SkipOtherKey
    // has to decide. The third exists only as a parent.
    const std::u16string hiveKeys[] = { u"Software\\vinta\\Plansmith\\1.0\\GadgetsK2",
        u"Software\\vinta\\Plansmith\\1.0\\Directories", u"Software" };
    const char garbage[] = { '[', ']', '\\', '"', '\n', '\r', ',', 'x', '\x80', '\xc3', '\0', '=' };
    // The last round, at length == hive.size(), takes the uncut hive; the overwritten position
    // then wraps round to byte 0.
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

// Read piece by piece, the lookup keeps only a window of the file: a key whose section
// spans many pieces, section lines that only look like the key (in a value's text, in a
// hex list's continuation across a piece's end, in other case), CR LF cut between its two
// bytes, and a NUL or a bad architecture far behind the key all read as over the whole
// file.
TEST(HiveFindKey, ReadInPiecesFindsWhatTheWholeFileHolds)
{
    std::string body = ";; comment\n\n#arch=win64\n";
    // The key's section line appears here twice a round without opening it: once inside a string,
    // once as the continuation of a hex list ending in '\'.
    for (int k = 0; k < 40; ++k) {
        body += "\n[Software\\\\Other" + std::to_string(k) + "] 1\r\n#time=1\r\n";
        body += "\"Look\"=\"[Software\\\\vinta\\\\Key] x\"\n";
        body += "\"Bin\"=hex:01,02,\\\n  03,\\\n[Software\\\\vinta\\\\Key] 2\n";
    }
    // The numbers after ']' tell the section lines apart: 3 and 6 really open the key, 2 and 4 are
    // swallowed by hex lists, and 5 is a subkey.
    body += "\n[software\\\\VINTA\\\\key] 3\n";
    // These lines come to 8480 bytes, so the section is longer than two of the 4096-byte pieces
    // used below.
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
        // Pieces of one byte put a boundary between any two bytes, each CR LF included; 1 << 20 is
        // more than the whole file.
        for (const std::size_t pieceSize : { 1u, 2u, 3u, 17u, 100u, 4096u, 1u << 20 })
            ExpectSameWhenReadInPieces(file, key, whole, lookup, pieceSize, pieceSize, "piece");
    }
    TKeyValues whole;
    ASSERT_EQ(FindKey(file, u"Software\\vinta\\Key", whole), TKeyLookup::Found);
    // 300 numbered names, "List" and the default value; the second "Name7" joins the first at
    // index 7 instead of adding an entry.
    EXPECT_EQ(whole.Values().size(), 302u);
    EXPECT_EQ(StringData(whole.Values()[7].Data), u"again");
    EXPECT_EQ(whole.Values()[7].Lines.size(), 2u);

    // Refused, with no values, however far behind the key the fault lies.
    const std::string nul = std::string("\n\"z\"=\"a") + '\0' + "b\"\n";
    // "[Broken" lacks its ']' and opens no key, so the #arch after it counts as the file's own, a
    // second one after win64 at the top, and not as a key's option. The leading line end closes
    // the body's unfinished last line.
    const std::string arch = "\n[Broken\n#arch=win32\n";
    for (const std::string& tail : { nul, arch, arch + nul }) {
        const std::string bad = file + tail;
        TKeyValues values;
        ASSERT_EQ(FindKey(bad, u"Software\\vinta\\Key", values), TKeyLookup::Unparseable);
        // The key's sections lie wholly before the fault, so values gathered by then must be given
        // up again.
        EXPECT_TRUE(values.Values().empty());
        for (const std::size_t pieceSize : { 1u, 64u, 4096u })
            ExpectSameWhenReadInPieces(bad, u"Software\\vinta\\Key", values, TKeyLookup::Unparseable,
                pieceSize, pieceSize, "fault behind the key");
    }
}
