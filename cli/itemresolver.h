// SPDX-License-Identifier: MIT
#pragma once

// Finding the item a command line names: a registry value name or a display text, first
// exactly, then with ASCII case ignored.

#include "installation.h"

#include <string_view>
#include <vector>

namespace Cli {

enum class TResolution { Found, Unknown, Ambiguous };

struct TResolvedItem {
    TResolution Result = TResolution::Unknown;
    TListedItem Item; // when Found
    // Ambiguous: every item the text names at the step that found several. Unknown: the
    // items whose value name or display text contains the text, any case ignored.
    std::vector<TListedItem> Candidates;
};

// text is CP1252. An item that matches by value name and by display text counts once.
TResolvedItem ResolveItem(const std::vector<TListedItem>& items, std::string_view text);

} // namespace Cli
