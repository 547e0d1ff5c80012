// SPDX-License-Identifier: MIT
// CompareStringEx orders as the Linux collator does on the orders both agree on (Wine's
// collation tables are not Windows' own, so finer points are left out).
#include "collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Platform::TCaptionCollator;
using Platform::TCollationLanguage;

struct TOrderCase {
    const char* Name;
    TCollationLanguage Language;
    std::vector<std::string> Sorted; // CP1252
};

const TOrderCase kOrderCases[] = {
    { "GermanUmlautsBesideTheirLetters", TCollationLanguage::German,
        { "Apfel", "\xc4rger", "Bank \xd6ko", "Bett", "Kinderst\xfchle", "Ofen", "\xd6l", "Sessel \xc4",
            "Stuhl", "St\xfchle", "Tisch", "Uhr" } },
    { "CaseIgnored", TCollationLanguage::German,
        { "anrichte", "Bett", "couchtisch", "Lampe", "vase", "Zahl" } },
    { "Digits", TCollationLanguage::English, { "Tisch 1", "Tisch 2", "Tisch A" } },
    { "EnglishAccents", TCollationLanguage::English, { "cafe", "caf\xe9s", "Cafes Z", "Caffe" } },
};

TEST(CollationWin32, SortsAsBothSystemsAgree)
{
    for (const auto& c : kOrderCases) {
        const TCaptionCollator collator(c.Language);
        std::vector<std::string> shuffled(c.Sorted.rbegin(), c.Sorted.rend());
        std::stable_sort(shuffled.begin(), shuffled.end(),
            [&](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
        EXPECT_EQ(shuffled, c.Sorted) << c.Name;
    }
}

TEST(CollationWin32, CaseIgnoredAccentsKept)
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
