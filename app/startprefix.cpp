// SPDX-License-Identifier: MIT
#include "startprefix.h"

#include "textutil.h"
#include "tprefixchooser.h"

namespace StartPrefix {

// Settles the start prefix and the text that names the searched places. A selection that needs no
// choice is passed on with the places in its Searched list. Otherwise the chooser opens, and the
// text names just the chosen prefix, entered as a Wine one.
std::optional<TStartPrefix> Choose(const Discovery::TSelection& selection, const std::filesystem::path& home)
{
    TStartPrefix start;
    if (selection.Kind != Discovery::TSelectionKind::Choose) {
        start.Prefix = selection.Prefix;
        start.SearchedPlaces
            = Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(selection.Searched, home));
        return start;
    }
    TPrefixChooser chooser(selection.Choices, home);
    if (chooser.exec() != QDialog::Accepted || !chooser.Chosen())
        return std::nullopt;
    start.Prefix = *chooser.Chosen();
    start.SearchedPlaces = Platform::Utf8ToCp1252(
        Discovery::SearchedPlacesText({ { Discovery::TManager::Wine, start.Prefix } }, home));
    return start;
}

} // namespace StartPrefix
