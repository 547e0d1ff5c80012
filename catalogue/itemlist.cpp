// SPDX-License-Identifier: MIT
#include "itemlist.h"

#include "plaincollation.h"
#include "plannerkeys.h"
#include "registry.h"
#include "textutil.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

namespace Catalogue {

namespace {

// The plain keys' tables of a locale, read off its collator once per process.
const TPlainCollation& PlainCollationOf(const QLocale& locale, const QCollator& collator)
{
    // The lock is held while a missing table is built, so two threads asking for one locale cannot
    // both build it.
    static std::mutex guard;
    // Behind unique_ptr the tables stay in place when the vector grows, so references handed out
    // earlier remain valid.
    static std::vector<std::pair<QString, std::unique_ptr<TPlainCollation>>> tables;
    const std::lock_guard<std::mutex> lock(guard);
    // The name alone picks the table, so callers must set up their collators alike: the first one
    // for a locale decides its ranks for the rest of the process.
    const QString name = locale.name();
    for (const auto& [tableLocale, table] : tables) {
        if (tableLocale == name)
            return *table;
    }
    tables.emplace_back(name, std::make_unique<TPlainCollation>(collator));
    return *tables.back().second;
}

// The order of the items' indices by their collation keys; ties keep their order.
template <typename TKey> std::vector<std::size_t> StableOrder(const std::vector<TKey>& keys)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // Sorts indices and leaves the keys where they are: keys "b", "a", "a" give 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
        [&keys](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

} // namespace

QLocale CollationLocale(int langIndex)
{
    return langIndex == 0 ? QLocale(QLocale::German, QLocale::Germany)
                          : QLocale(QLocale::English, QLocale::UnitedStates);
}

void SortItems(TItemList& items, const QLocale& locale)
{
    QCollator collator(locale);
    // Both settings must be made before the tables are read off the collator. With numeric mode
    // off, "10" sorts before "9".
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);

    // Plain keys when every text has one, else the collator's keys for all.
    std::vector<std::size_t> order;
    {
        const TPlainCollation& plain = PlainCollationOf(locale, collator);
        // All keys share one buffer and only their ends are noted, because views taken while it
        // still grows could dangle.
        std::string bytes;
        std::vector<std::size_t> ends;
        ends.reserve(items.size());
        for (const auto& item : items) {
            // One text without a plain key ends the attempt for the whole list, since the two
            // kinds of key cannot be compared with each other.
            if (!plain.AppendKey(item->DisplayText, bytes))
                break;
            ends.push_back(bytes.size());
        }
        if (ends.size() == items.size()) {
            std::vector<std::string_view> keys;
            keys.reserve(items.size());
            std::size_t start = 0;
            // Ends 3 and 8 give a key of 3 bytes at 0 and one of 5 bytes at 3.
            for (std::size_t end : ends) {
                keys.emplace_back(bytes.data() + start, end - start);
                start = end;
            }
            order = StableOrder(keys);
        }
    }
    // order is still empty when the plain keys were given up. An empty list has matching sizes and
    // needs no keys at all.
    if (order.size() != items.size()) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(items.size());
        for (const auto& item : items)
            keys.push_back(collator.sortKey(Platform::ToQString(item->DisplayText)));
        order = StableOrder(keys);
    }

    TItemList sorted;
    sorted.reserve(items.size());
    // Each index occurs once in order, so no pointer is moved twice.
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
                // The text is read before name is moved from, and a throw here leaves items as it
                // was.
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
