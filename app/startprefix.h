// SPDX-License-Identifier: MIT
#pragma once

#include "prefixselection.h"

#include <filesystem>
#include <optional>
#include <string>

namespace StartPrefix {

struct TStartPrefix {
    std::filesystem::path Prefix;
    // Where the planner was looked for (CP1252), for the no-installation message.
    std::string SearchedPlaces;
    // The prefix's name for the window's title (UTF-8): the manager's name of it, else the
    // folder's. Empty when the prefix came from $WINEPREFIX, which names it already.
    std::string Name;
};

// The prefix the window works on: the selection's own, or the user's choice in the chooser
// when several hold the planner (needs a QApplication then). Nothing when the user
// cancelled the chooser. Without any installation the program still starts on Wine's
// default prefix, whose missing installation the main window then reports.
std::optional<TStartPrefix> Choose(const Discovery::TSelection& selection, const std::filesystem::path& home);

} // namespace StartPrefix
