// SPDX-License-Identifier: MIT
#include "itemlist.h"

#include "plannerkeys.h"
#include "registry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
        std::vector<std::string> names;
        registry.GetValueNames(names);
        items.reserve(names.size());
        for (auto& name : names) {
            try {
                std::string text = registry.ReadString(name);
                items.push_back(std::make_unique<TMoebelItem>(std::move(name), std::move(text)));
            } catch (const Platform::ERegistryError&) {
                // A value that is not text is no item: passed over without a message.
            }
        }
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

namespace {

// A caption that shows nothing to tell an item by: empty, or only characters up to 32.
bool BlankCaption(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

bool CaptionTellsApart(const TItemList& items, std::string_view displayText)
{
    if (BlankCaption(displayText))
        return false;
    const auto same = std::count_if(
        items.begin(), items.end(), [&](const auto& item) { return item->DisplayText == displayText; });
    return same <= 1;
}

std::vector<bool> CaptionsTellApart(const TItemList& items)
{
    std::unordered_map<std::string_view, std::size_t> captions;
    captions.reserve(items.size());
    for (const auto& item : items)
        ++captions[item->DisplayText];
    std::vector<bool> apart;
    apart.reserve(items.size());
    for (const auto& item : items)
        apart.push_back(!BlankCaption(item->DisplayText) && captions[item->DisplayText] <= 1);
    return apart;
}

std::string NameForQuestion(const TItemList& items, std::string_view displayText, std::string_view valueName)
{
    return NameForQuestion(displayText, valueName, CaptionTellsApart(items, displayText));
}

std::string NameForQuestion(std::string_view displayText, std::string_view valueName, bool tellsApart)
{
    std::string name = "\"" + std::string(displayText) + "\"";
    if (!tellsApart)
        name += " [" + std::string(valueName) + "]";
    return name;
}

} // namespace Catalogue
