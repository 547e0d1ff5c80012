// SPDX-License-Identifier: MIT
#include "startprefix.h"

#include "textutil.h"
#include "tprefixchooser.h"

namespace StartPrefix {

namespace {

// Turns a prefix selection into the path, title name and searched-places text the main window
// starts with. A settled selection is taken as it is; the kind Choose opens the dialog, and
// cancelling that gives no result. Both ways get the title from NameOf, except for a prefix from
// the environment, which keeps an empty name.
std::string NameOf(const std::filesystem::path& prefix, const std::vector<Discovery::TCandidate>& candidates)
{
    for (const Discovery::TCandidate& candidate : candidates)
        if (candidate.Path == prefix && !candidate.Name.empty())
            return candidate.Name;
    // "/p/a/" has an empty filename(), so its parent "/p/a" is used and the name becomes "a".
    const std::filesystem::path folder = prefix.filename().empty() ? prefix.parent_path() : prefix;
    // A folder's name may hold any byte: control characters are not for a title.
    std::string name = folder.filename().string();
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and turn
    // into "?".
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return name;
}

} // namespace

std::optional<TStartPrefix> Choose(const Discovery::TSelection& selection, const std::filesystem::path& home)
{
    TStartPrefix start;
    if (selection.Kind != Discovery::TSelectionKind::Choose) {
        start.Prefix = selection.Prefix;
        start.SearchedPlaces
            = Platform::Utf8ToCp1252(Discovery::SearchedPlacesText(selection.Searched, home));
        if (selection.Origin != Discovery::TOrigin::Environment)
            start.Name = NameOf(start.Prefix, selection.Choices);
        return start;
    }
    TPrefixChooser chooser(selection.Choices, home);
    if (chooser.exec() != QDialog::Accepted || !chooser.Chosen())
        return std::nullopt;
    start.Prefix = *chooser.Chosen();
    start.Name = NameOf(start.Prefix, selection.Choices);
    start.SearchedPlaces = Platform::Utf8ToCp1252(
        Discovery::SearchedPlacesText({ { Discovery::TManager::Wine, start.Prefix } }, home));
    return start;
}

} // namespace StartPrefix
