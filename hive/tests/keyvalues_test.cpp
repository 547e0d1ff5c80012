// SPDX-License-Identifier: MIT
#include "hive.h"
#include "hivetesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Hive;
using namespace Hive::Testing;

namespace {

// A text value's line for name, every unit outside printable ASCII escaped.
std::string ValueLine(std::u16string_view name)
{
    std::string line = "\"";
    for (const char16_t unit : name) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            line += static_cast<char>(unit);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%04x", static_cast<unsigned>(unit));
            line += hex;
        }
    }
    return line + "\"=\"\"\n";
}

} // namespace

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
        names.push_back(
            u"Name" + std::u16string(static_cast<std::size_t>(i % 7), u'x') + Wide(std::to_string(i)));
    for (const std::uint64_t seed :
        { TKeyValues::ProcessSeed(), std::uint64_t { 0 }, std::uint64_t { 1 }, ~std::uint64_t { 0 } }) {
        TKeyValues values(seed);
        std::size_t offset = 0;
        for (const std::u16string& name : names) {
            const std::string line = ValueLine(name);
            values.Add(line, offset, name);
            offset += line.size();
        }
        values.Seal();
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

// The table keeps each value's own lines and decodes them when asked: names written with
// escapes, a name given again in other case (the first spelling and place, the last data,
// the lines of both), the first value right after the section line and the last one at the
// file's end without a newline; erasing and copying keep all of that.
TEST(HiveKeyValues, DecodesEscapedNamesAndMergesOtherCaseWhereverTheValuesStand)
{
    const std::string first = "\"Esc\\x41pe\\\"d\\\\\"=\"one\"\n";
    const std::string middle = "\"plain\"=dword:00000010\n";
    const std::string again = "\"ESCAPE\\\"D\\\\\"=hex(2):41,00,\\\n  00,00\n";
    const std::string other = "[Other] 1\n\"escApe\\\"d\\\\\"=\"not this key\"\n";
    const std::string last = "\"@\"=\"at the end\"";
    const std::string file = Header("[K] 1\n" + first + middle + "\n" + other + "[K] 2\n" + again + last);
    TKeyValues values;
    ASSERT_EQ(FindKey(file, u"K", values), TKeyLookup::Found);
    ASSERT_EQ(values.Size(), 3u);
    const TValue escaped = values.Values()[0];
    EXPECT_EQ(escaped.Name, u"EscApe\"d\\");
    EXPECT_EQ(escaped.Type, kRegExpandSz);
    EXPECT_EQ(escaped.Data, Utf16Le(u"A", true));
    ASSERT_EQ(escaped.Lines.size(), 2u);
    EXPECT_EQ(file.substr(escaped.Lines[0].Begin, escaped.Lines[0].End - escaped.Lines[0].Begin), first);
    EXPECT_EQ(file.substr(escaped.Lines[1].Begin, escaped.Lines[1].End - escaped.Lines[1].Begin), again);
    EXPECT_EQ(values.Find(u"escape\"D\\"), 0);
    EXPECT_EQ(values.Values()[1].Data, std::string("\x10\0\0\0", 4));
    const TValue end = values.Values()[2];
    EXPECT_EQ(end.Name, u"@");
    EXPECT_EQ(end.Data, Utf16Le(u"at the end"));
    ASSERT_EQ(end.Lines.size(), 1u);
    EXPECT_EQ(end.Lines[0].End, file.size());

    TKeyValues copy;
    copy.CopyFrom(values);
    copy.Erase(0);
    ASSERT_EQ(copy.Size(), 2u);
    EXPECT_LT(copy.Find(u"escape\"d\\"), 0);
    EXPECT_EQ(copy.Find(u"@"), 1);
    EXPECT_EQ(copy.LinesOf(1).front().Begin, end.Lines[0].Begin);
    // The original keeps its values.
    EXPECT_EQ(values.Find(u"@"), 2);
    EXPECT_EQ(values.LinesOf(0).size(), 2u);
}
