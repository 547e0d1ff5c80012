// SPDX-License-Identifier: MIT
#include "hivecase.h"

#include <QChar>
#include <gtest/gtest.h>

#include <string>

using namespace Hive;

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
