// SPDX-License-Identifier: MIT
#pragma once

// The non-widget half of loading a combo box from the planner's furniture or gadget key.

#include "tmoebelitem.h"

#include "wineprefix.h"

#include <QLocale>

#include <memory>
#include <string_view>
#include <vector>

namespace Catalogue {

using TItemList = std::vector<std::unique_ptr<TMoebelItem>>;

// The locale whose collation orders the lists: de_DE for language index 0, en_US otherwise.
QLocale CollationLocale(int langIndex);

// Orders items by DisplayText as a user of that locale expects, ignoring case (umlauts
// beside their base letters). Ties keep their order. One sort key per item, so n items
// cost n key computations and O(n log n) comparisons.
void SortItems(TItemList& items, const QLocale& locale);

// Reads every text value of key (below HKEY_CURRENT_USER) into an item, in the key's
// order, drops the values that are not text, and sorts the result with SortItems: the
// order in which the combo box shows them. A missing key or hive gives an empty list.
TItemList LoadItemList(const Platform::TWinePrefix& prefix, std::string_view key, const QLocale& locale);

// LoadItemList on the planner's furniture and gadget keys.
TItemList LoadFurnitureItems(const Platform::TWinePrefix& prefix, const QLocale& locale);
TItemList LoadGadgetItems(const Platform::TWinePrefix& prefix, const QLocale& locale);

} // namespace Catalogue
