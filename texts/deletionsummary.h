// SPDX-License-Identifier: MIT
#pragma once

// The sentence that says what a deletion will change and delete, in the interface
// language: "Geändert wird 1 Uni-Datei; gelöscht werden 3 Texturen, 1 Vorschaubild und
// 1 Surface-Datei." / "1 uni-file will be changed; 3 textures, 1 preview image and
// 1 surface file will be deleted."

#include <string>

namespace Texts {

struct TDeletionCounts {
    int ScriptsChanged = 0;
    int ScriptsDeleted = 0;
    int Textures = 0;
    int Previews = 0;
    int Surfaces = 0;
};

// CP1252. Parts with a count of 0 are left out; with nothing to change or delete, a
// sentence that says so.
std::string DeletionSummary(const TDeletionCounts& counts);

} // namespace Texts
