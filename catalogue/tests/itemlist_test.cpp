// SPDX-License-Identifier: MIT
#include "itemlist.h"
#include "prefixfixture.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Catalogue;
using TestSupport::kFurnitureSection;
using TestSupport::kGadgetsSection;
using TestSupport::TPrefixFixture;

namespace {

// Tests how registry values become list items and how those items are named on screen. The loading
// tests write a hive section through TPrefixFixture, load it as furniture or gadgets and compare
// captions and value names in list order. The naming tests fill a TItemList by hand, since whether
// a caption is enough depends on the other captions in the same list. They check the whole-list
// functions against the single-item ones, so the two must change together.
struct TBlockNameCase {
    const char* ValueName;
    const char* BlockName;
};

class BlockNameTest : public ::testing::TestWithParam<TBlockNameCase> { };

TEST_P(BlockNameTest, IsTheValueNameUpToItsFirstColon)
{
    const TMoebelItem item(GetParam().ValueName, "Caption");
    EXPECT_EQ(item.ValueName(), GetParam().ValueName);
    EXPECT_EQ(item.DisplayText(), "Caption");
    EXPECT_EQ(item.BlockName(), GetParam().BlockName);
    EXPECT_TRUE(item.PreviewFile().empty());
}

// The cut is at the first colon, wherever it stands: "a:b:c" gives "a", and ":Sessel" gives an
// empty block name although the value name is not empty.
INSTANTIATE_TEST_SUITE_P(Names, BlockNameTest,
    ::testing::Values(TBlockNameCase { "Sessel01", "Sessel01" }, TBlockNameCase { "Sessel01:2", "Sessel01" },
        TBlockNameCase { "a:b:c", "a" }, TBlockNameCase { ":Sessel", "" }, TBlockNameCase { "", "" }));

// Copies the texts out in list order, so that one comparison covers both the order and the number
// of items.
std::vector<std::string> Captions(const TItemList& items)
{
    std::vector<std::string> captions;
    for (const auto& item : items)
        captions.emplace_back(item->DisplayText());
    return captions;
}

std::vector<std::string> ValueNames(const TItemList& items)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        names.emplace_back(item->ValueName());
    return names;
}

TEST(LoadItemList, OrdersCaptionsAlphabeticallyIgnoringCase)
{
    TPrefixFixture fixture;
    // Plain byte order would give "Bett", "Tisch", "anrichte", because capitals come before small
    // letters there.
    fixture.WriteHive(
        std::string(kFurnitureSection) + "\"a\"=\"Tisch\"\n\"b\"=\"anrichte\"\n\"c\"=\"Bett\"\n");
    const auto items = LoadFurnitureItems(fixture.Prefix(), CollationLanguage(0));
    EXPECT_EQ(Captions(items), (std::vector<std::string> { "anrichte", "Bett", "Tisch" }));
    // The value names must move with their captions: "anrichte" was written second, as "b", and
    // comes first.
    EXPECT_EQ(ValueNames(items), (std::vector<std::string> { "b", "c", "a" }));
}

TEST(LoadItemList, PutsUmlautsBesideTheirBaseLettersInBothLanguages)
{
    TPrefixFixture fixture;
    // Byte order would put every umlaut after "Z".
    fixture.WriteHive(std::string(kGadgetsSection)
        + "\"1\"=\"Zebra\"\n\"2\"=\"\\x00d6lkanne\"\n\"3\"=\"\\x00e4rmel\"\n\"4\"=\"Bank\"\n\"5\"=\"Apfel\"\n"
          "\"6\"=\"Ofen\"\n\"7\"=\"Pult\"\n");
    // The hive spells the umlauts as \x00d6 and \x00e4 escapes, while the loaded captions hold one
    // byte each. "Ölkanne" sorts as if it began with "Ol", so it follows "Ofen" and precedes
    // "Pult".
    const std::vector<std::string> expected { "Apfel", "\xe4rmel", "Bank", "Ofen", "\xd6lkanne", "Pult",
        "Zebra" };
    EXPECT_EQ(Captions(LoadGadgetItems(fixture.Prefix(), CollationLanguage(0))), expected);
    EXPECT_EQ(Captions(LoadGadgetItems(fixture.Prefix(), CollationLanguage(1))), expected);
}

TEST(LoadItemList, KeepsEqualCaptionsInRegistryOrder)
{
    TPrefixFixture fixture;
    // Four captions differ in case only and so count as equal. They must stay in the order x1, x3,
    // x4, x5; an unstable sort, or case as a tie-breaker, could change that.
    fixture.WriteHive(std::string(kFurnitureSection)
        + "\"x1\"=\"bett\"\n\"x2\"=\"Tisch\"\n\"x3\"=\"Bett\"\n\"x4\"=\"BETT\"\n\"x5\"=\"Bett\"\n");
    const auto items = LoadFurnitureItems(fixture.Prefix(), CollationLanguage(0));
    EXPECT_EQ(ValueNames(items), (std::vector<std::string> { "x1", "x3", "x4", "x5", "x2" }));
}

TEST(LoadItemList, SkipsValuesThatAreNotTextAndListsTheDefaultValue)
{
    TPrefixFixture fixture;
    fixture.WriteHive(std::string(kFurnitureSection)
        + "@=\"Vorgabe\"\n\"Exp\"=str(2):\"Erweitert\"\n\"Zahl\"=dword:0000002a\n"
          "\"Bin\"=hex:01,02\n\"Sessel01:2\"=\"Sessel\"\n");
    const auto items = LoadFurnitureItems(fixture.Prefix(), CollationLanguage(0));
    // Of the five values the dword and the hex one drop out. This is an assertion that ends the
    // test, because the lines after it index into the list.
    ASSERT_EQ(Captions(items), (std::vector<std::string> { "Erweitert", "Sessel", "Vorgabe" }));
    EXPECT_EQ(items[1]->BlockName(), "Sessel01");
    EXPECT_EQ(items[2]->ValueName(), "");
    EXPECT_EQ(items[2]->BlockName(), "");
}

TEST(LoadItemList, MissingKeyOrHiveGivesAnEmptyList)
{
    TPrefixFixture fixture;
    EXPECT_TRUE(LoadFurnitureItems(fixture.Prefix(), CollationLanguage(0)).empty()); // no user.reg
    fixture.WriteHive(std::string(kFurnitureSection) + "\"a\"=\"Tisch\"\n");
    EXPECT_TRUE(LoadGadgetItems(fixture.Prefix(), CollationLanguage(0)).empty());
    // The same hive does yield its furniture item, so the empty gadget list above comes from the
    // missing key and not from an unreadable hive.
    EXPECT_EQ(LoadFurnitureItems(fixture.Prefix(), CollationLanguage(0)).size(), 1u);
}

struct TListLineCase {
    const char* ValueName;
    const char* DisplayText;
    const char* Caption;
    const char* Tip; // "" for none
};

TEST(ListLines, WriteOutControlCharactersAndNameTheValueWhereTheCaptionDoesNotTellApart)
{
    // "Gleich" occurs twice and the empty or blank captions say nothing, so those lines get a tip
    // with the value name. The "Ctl" text is split into two literals because the "A" would
    // otherwise be read as a further hex digit of \x01.
    const std::vector<TListLineCase> cases {
        { "Tisch01", "Tisch", "Tisch", "" },
        { "Gleich1", "Gleich", "Gleich", "\"Gleich\" [Gleich1]" },
        { "Gleich2", "Gleich", "Gleich", "\"Gleich\" [Gleich2]" },
        { "Leer", "", "", "\"\" [Leer]" },
        { "Blank", "   ", "   ", "\"   \" [Blank]" },
        // A caption of control characters only is blank too; the tip shows them as the line does.
        { "Tab\x01", "\t\n", "\\t\\n", "\"\\t\\n\" [Tab\\x01]" },
        { "Ctl",
            "Ctl\x01"
            "A\rB",
            "Ctl\\x01A\\rB", "" },
    };
    TItemList items;
    for (const TListLineCase& c : cases)
        items.Add(c.ValueName, c.DisplayText);
    const std::vector<TListLine> lines = ListLines(items);
    // The loop below indexes both vectors with the same i, so a differing size has to end the test
    // here.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].ValueName);
        EXPECT_EQ(lines[i].Caption, cases[i].Caption);
        EXPECT_EQ(lines[i].Tip, cases[i].Tip);
        // The same rule as the dialogs' name, written out.
        if (lines[i].Tip.empty())
            EXPECT_TRUE(CaptionTellsApart(items, items[i]->DisplayText()));
        else
            EXPECT_EQ(lines[i].Tip,
                Platform::VisibleText(
                    NameForQuestion(items, items[i]->DisplayText(), items[i]->ValueName())));
    }
}

} // namespace

// The list lines' one pass over the captions gives, item by item, what CaptionTellsApart
// gives alone, and the question's name follows it.
TEST(CaptionsTellApart, AgreesWithCaptionTellsApartForEachItem)
{
    TItemList items;
    // Each item has the same value name, so the answers can only come from the captions.
    for (const char* caption : { "Stuhl", "Tisch", "Stuhl", " ", "", "\t", "Bank", "stuhl" })
        items.Add("Item", caption);
    const std::vector<bool> apart = CaptionsTellApart(items);
    // Both "Stuhl" entries are false, yet "stuhl" is true: the comparison minds case, unlike the
    // sorting. The three blank captions differ from one another and are false all the same.
    const std::vector<bool> expected { false, true, false, false, false, false, true, true };
    EXPECT_EQ(apart, expected);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(apart[i], CaptionTellsApart(items, items[i]->DisplayText())) << i;
        // The overload taking the ready-made flag must give the same name as the one that examines
        // the list itself.
        EXPECT_EQ(NameForQuestion(items[i]->DisplayText(), "V", apart[i]),
            NameForQuestion(items, items[i]->DisplayText(), "V"))
            << i;
    }
    EXPECT_EQ(NameForQuestion("Stuhl", "Item00100", false), "\"Stuhl\" [Item00100]");
    EXPECT_TRUE(CaptionsTellApart({}).empty());
}
