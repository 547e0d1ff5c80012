// SPDX-License-Identifier: MIT
#pragma once

// The non-widget half of loading a combo box from the planner's furniture or gadget key.

#include "tmoebelitem.h"

#include "collation.h"
#include "wineprefix.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Catalogue {

using TItemList = std::vector<std::unique_ptr<TMoebelItem>>;

// The language whose order the lists follow: German for language index 0, English
// otherwise.
Platform::TCollationLanguage CollationLanguage(int langIndex);

// Orders items by DisplayText as a user of that language expects, ignoring case (umlauts
// beside their base letters). Ties keep their order.
void SortItems(TItemList& items, Platform::TCollationLanguage language);

// Reads every text value of key (below HKEY_CURRENT_USER) into an item, in the key's
// order, drops the values that are not text, and sorts the result with SortItems: the
// order in which the combo box shows them. A missing key or hive gives an empty list.
TItemList LoadItemList(
    const Platform::TWinePrefix& prefix, std::string_view key, Platform::TCollationLanguage language);

// LoadItemList on the planner's furniture and gadget keys.
TItemList LoadFurnitureItems(const Platform::TWinePrefix& prefix, Platform::TCollationLanguage language);
TItemList LoadGadgetItems(const Platform::TWinePrefix& prefix, Platform::TCollationLanguage language);

// Whether displayText alone tells its item apart in items (one list): not empty, not only
// characters up to 32, and held by at most one item.
bool CaptionTellsApart(const TItemList& items, std::string_view displayText);

// CaptionTellsApart for each item of items, in their order, with each caption counted
// once: a list's lines cost the same per item however long the list is.
std::vector<bool> CaptionsTellApart(const TItemList& items);

// The item's caption in quotes, with its value name in brackets where the caption alone
// does not tell it apart in items ("\"Gleich\" [Item00100]"): how the dialogs name an item.
std::string NameForQuestion(const TItemList& items, std::string_view displayText, std::string_view valueName);
// The same, told whether the caption tells the item apart.
std::string NameForQuestion(std::string_view displayText, std::string_view valueName, bool tellsApart);

} // namespace Catalogue
