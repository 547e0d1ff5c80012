// SPDX-License-Identifier: MIT
#pragma once

// Caption orders that the Linux collator and CompareStringEx (Windows' and Wine's) agree
// on: one table for both back ends. Finer points where the systems' tables differ are
// left out.

#include "collation.h"

#include <string>
#include <vector>

namespace PlatformTest {

struct TCollationCase {
    const char* Name;
    Platform::TCollationLanguage Language;
    std::vector<std::string> Sorted; // CP1252
};

inline const TCollationCase kCollationCases[] = {
    { "GermanUmlautsBesideTheirLetters", Platform::TCollationLanguage::German,
        { "Apfel", "\xc4rger", "Bank \xd6ko", "Bett", "Kinderst\xfchle", "Ofen", "\xd6l", "Sessel \xc4",
            "Stuhl", "St\xfchle", "Tisch", "Uhr" } },
    { "CaseIgnored", Platform::TCollationLanguage::German,
        { "anrichte", "Bett", "couchtisch", "Lampe", "vase", "Zahl" } },
    { "Digits", Platform::TCollationLanguage::English, { "Tisch 1", "Tisch 2", "Tisch A" } },
    { "EnglishAccents", Platform::TCollationLanguage::English, { "cafe", "caf\xe9s", "Cafes Z", "Caffe" } },
};

} // namespace PlatformTest
