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
