// SPDX-License-Identifier: MIT
#include "texts.h"
#include "textutil.h"

#include <gtest/gtest.h>

using namespace Texts;

// Spot-checks table entries in both languages, then the rule that maps a language id to a table
// index. Both tests change the global language and leave it changed.
TEST(Texts, TablesHoldTheSystemsWordsAsCp1252)
{
    SetInterfaceLanguage(1031);
    EXPECT_EQ(
        Platform::Cp1252ToUtf8(Txt(TxtAskDeleteFurniture)), "Wollen Sie dieses Möbel wirklich löschen?");
    EXPECT_EQ(Platform::Cp1252ToUtf8(Txt(TxtGadgetTab)), "Gegenstände");
    EXPECT_EQ(Platform::Cp1252ToUtf8(Txt(TxtClose)), "Schließen");
    // Compares the raw CP1252 bytes, without the conversion used above.
    EXPECT_EQ(Txt(TxtDeletingTextures), "L\xf6sche Texturen ...");
    EXPECT_EQ(Txt(TxtGadgetTab).size(), 11u); // umlauts are single bytes
    SetInterfaceLanguage(1033);
    EXPECT_EQ(Txt(TxtFurnitureTab), "Furnitures");
    EXPECT_EQ(Txt(TxtSearchingScripts), "Searching for uni-files ...");
    EXPECT_EQ(Txt(TxtDone), "OK");
}

TEST(Texts, LowByteSevenChoosesGerman)
{
    struct Case {
        std::uint16_t language;
        int index;
    };
    // 0x0107 and 0x0700 show that only the low byte counts: the first ends in 07, while the second
    // has its 7 in the high byte. 1036 is 0x040C, so it gives English.
    const Case cases[] = { { 1031, 0 }, { 2055, 0 }, { 3079, 0 }, { 4103, 0 }, { 5127, 0 }, { 1033, 1 },
        { 1036, 1 }, { 2057, 1 }, { 0x0107, 0 }, { 0x0700, 1 } };
    for (const auto& c : cases) {
        SetInterfaceLanguage(c.language);
        EXPECT_EQ(LangIndex(), c.index) << c.language;
    }
}
