// SPDX-License-Identifier: MIT
// Caption order on both systems (QCollator on Linux, CompareStringEx on Windows), on the
// orders both agree on: Wine's collation tables are not Windows' own, so finer points are
// left out.
#include "collation.h"
#include "collationcases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Platform::TCaptionCollator;
using Platform::TCollationLanguage;

TEST(CaptionCollator, SortsAsBothSystemsAgree)
{
    for (const auto& c : PlatformTest::kCollationCases) {
        const TCaptionCollator collator(c.Language);
        std::vector<std::string> shuffled(c.Sorted.rbegin(), c.Sorted.rend());
        std::stable_sort(shuffled.begin(), shuffled.end(),
            [&](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
        EXPECT_EQ(shuffled, c.Sorted) << c.Name;
    }
}

TEST(CaptionCollator, CaseIgnoredAccentsKept)
{
    for (const TCollationLanguage language : { TCollationLanguage::German, TCollationLanguage::English }) {
        const TCaptionCollator collator(language);
        EXPECT_EQ(collator.Compare("Tisch", "TISCH"), 0);
        EXPECT_EQ(collator.Compare("\xc4pfel", "\xe4PFEL"), 0);
        EXPECT_NE(collator.Compare("Apfel", "\xc4pfel"), 0);
        EXPECT_LT(collator.Compare("Bett", "Tisch"), 0);
        EXPECT_GT(collator.Compare("Tisch", "Bett"), 0);
        EXPECT_EQ(collator.Compare("", ""), 0);
        EXPECT_LT(collator.Compare("", "a"), 0);
    }
}

} // namespace
