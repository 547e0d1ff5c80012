// SPDX-License-Identifier: MIT
#include "itemlist.h"

#include "plannerkeys.h"
#include "registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Catalogue {

Platform::TCollationLanguage CollationLanguage(int langIndex)
{
    return langIndex == 0 ? Platform::TCollationLanguage::German : Platform::TCollationLanguage::English;
}

void SortItems(TItemList& items, Platform::TCollationLanguage language)
{
    const Platform::TCaptionCollator collator(language);
    std::vector<std::string_view> texts;
    texts.reserve(items.size());
    for (const auto& item : items)
        texts.emplace_back(item->DisplayText);
    const std::vector<std::size_t> order = collator.StableOrder(texts);

    TItemList sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}
TItemList LoadItemList(
    const Platform::TWinePrefix& prefix, std::string_view key, Platform::TCollationLanguage language)
{
    TItemList items;
    {
        Platform::TRegistry registry(prefix);
        if (!registry.OpenKeyReadOnly(key))
            return items;
        // A value that is not text is no item: ReadStrings passes over it.
        registry.ReadStrings([&items](std::string_view name, std::string_view text) {
            items.push_back(std::make_unique<TMoebelItem>(std::string(name), std::string(text)));
        });
    }
    SortItems(items, language);
    return items;
}

TItemList LoadFurnitureItems(const Platform::TWinePrefix& prefix, Platform::TCollationLanguage language)
{
    return LoadItemList(prefix, Host::kFurnitureKey, language);
}

TItemList LoadGadgetItems(const Platform::TWinePrefix& prefix, Platform::TCollationLanguage language)
{
    return LoadItemList(prefix, Host::kGadgetsKey, language);
}

} // namespace Catalogue
