// SPDX-License-Identifier: MIT
#include "itemlist.h"

#include "plannerkeys.h"
#include "registry.h"
#include "textutil.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

namespace Catalogue {

QLocale CollationLocale(int langIndex)
{
    return langIndex == 0 ? QLocale(QLocale::German, QLocale::Germany)
                          : QLocale(QLocale::English, QLocale::UnitedStates);
}

void SortItems(TItemList& items, const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);

    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const auto& item : items)
        keys.push_back(collator.sortKey(Platform::ToQString(item->DisplayText)));

    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(),
        [&keys](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });

    TItemList sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

TItemList LoadItemList(const Platform::TWinePrefix& prefix, std::string_view key, const QLocale& locale)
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
    SortItems(items, locale);
    return items;
}

TItemList LoadFurnitureItems(const Platform::TWinePrefix& prefix, const QLocale& locale)
{
    return LoadItemList(prefix, Host::kFurnitureKey, locale);
}

TItemList LoadGadgetItems(const Platform::TWinePrefix& prefix, const QLocale& locale)
{
    return LoadItemList(prefix, Host::kGadgetsKey, locale);
}

} // namespace Catalogue
