// SPDX-License-Identifier: MIT
#include "hive.h"
#include "hivetesting.h"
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
        for (int round = 0; round < TestSupport::Rounds(1, 3); ++round) {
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
