// SPDX-License-Identifier: MIT
#include "deletionsummary.h"
#include "texts.h"
#include "textutil.h"

#include <gtest/gtest.h>

using namespace Texts;

// Compares whole summary sentences in German and English for chosen sets of counts. The cases
// cover singular and plural nouns and verbs, lists of one to three parts, either half of the
// sentence missing, and nothing to do at all.
TEST(DeletionSummary, SingularPluralAndPartsLeftOutInBothLanguages)
{
    struct Case {
        TDeletionCounts counts;
        const char* german; // UTF-8
        const char* english;
    };
    // The counts follow the field order of TDeletionCounts. In { 0, 1, 1, 2, 0 } the first noun is
    // singular, yet the verb is plural because four files go.
    const Case cases[] = {
        { { 1, 0, 3, 1, 1 },
            "Geändert wird 1 Uni-Datei; gelöscht werden 3 Texturen, 1 Vorschaubild und 1 Surface-Datei.",
            "1 uni-file will be changed; 3 textures, 1 preview image and 1 surface file will be deleted." },
        { { 2, 0, 0, 0, 0 }, "Geändert werden 2 Uni-Dateien.", "2 uni-files will be changed." },
        { { 0, 1, 0, 0, 0 }, "Gelöscht wird 1 Uni-Datei.", "1 uni-file will be deleted." },
        { { 0, 1, 1, 2, 0 }, "Gelöscht werden 1 Uni-Datei, 1 Textur und 2 Vorschaubilder.",
            "1 uni-file, 1 texture and 2 preview images will be deleted." },
        { { 0, 0, 0, 0, 4 }, "Gelöscht werden 4 Surface-Dateien.", "4 surface files will be deleted." },
        { { 0, 0, 0, 0, 0 }, "Keine Datei wird geändert oder gelöscht.",
            "No file will be changed or deleted." },
    };
    for (const Case& c : cases) {
        SetInterfaceLanguage(1031);
        // The German result is CP1252 and the literal UTF-8, so it is converted first; the English
        // texts are ASCII and compare directly.
        EXPECT_EQ(Platform::Cp1252ToUtf8(DeletionSummary(c.counts)), c.german);
        SetInterfaceLanguage(1033);
        EXPECT_EQ(DeletionSummary(c.counts), c.english);
    }
}
