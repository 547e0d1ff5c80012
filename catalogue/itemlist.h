// SPDX-License-Identifier: MIT
#pragma once

// The non-widget half of loading a combo box from the planner's furniture or gadget key.

#include "tmoebelitem.h"

#include "collation.h"
#include "wineprefix.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Catalogue {

// Items in the order the list shows them. The items of a loaded list keep their texts in
// the list's blocks and stay where they are however the list is sorted: a pointer to one
// stays valid until the list is cleared or goes. Elements read as pointers to items.
class TItemList final {
public:
    // What an element reads as: a pointer to the item.
    class TEntry final {
    public:
        explicit TEntry(TMoebelItem* item)
            : item_(item)
        {
        }
        TMoebelItem* get() const { return item_; }
        TMoebelItem* operator->() const { return item_; }
        TMoebelItem& operator*() const { return *item_; }

    private:
        TMoebelItem* item_;
    };

    class TIterator final {
    public:
        using value_type = TEntry;
        using difference_type = std::ptrdiff_t;
        TIterator() = default;
        TIterator(const TItemList* list, std::size_t index)
            : list_(list)
            , index_(index)
        {
        }
        TEntry operator*() const { return (*list_)[index_]; }
        TIterator& operator++()
        {
            ++index_;
            return *this;
        }
        TIterator operator++(int)
        {
            TIterator was = *this;
            ++index_;
            return was;
        }
        bool operator==(const TIterator& other) const { return index_ == other.index_; }

    private:
        const TItemList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    TItemList() = default;
    TItemList(TItemList&&) noexcept = default;
    TItemList& operator=(TItemList&&) noexcept = default;

    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    TEntry operator[](std::size_t index) const { return TEntry(&items_[order_[index]]); }
    TEntry front() const { return (*this)[0]; }
    TEntry back() const { return (*this)[size() - 1]; }
    TIterator begin() const { return { this, 0 }; }
    TIterator end() const { return { this, size() }; }
    void clear();

    // A new last item with copies of the texts, kept in the list's blocks.
    TMoebelItem& Add(std::string_view valueName, std::string_view displayText);
    // Puts the items in the order given: order[i] is the index of the item to stand at i.
    void Reorder(const std::vector<std::uint32_t>& order);
    // Puts the items in the opposite order.
    void Reverse();

private:
    char* Room(std::size_t bytes);

    // In the order added; a deque keeps each where it is as more are added.
    mutable std::deque<TMoebelItem> items_;
    std::vector<std::uint32_t> order_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
};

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

// One line of a list as both windows show it (CP1252).
struct TListLine {
    std::string Caption; // the display text, control characters written out
    // Where the caption alone does not tell the item apart: the caption in quotes and the
    // value name in brackets, written out alike, for the line's tooltip and its accessible
    // name. Empty otherwise.
    std::string Tip;
};

// The lines of items in their order. Shared captions are counted once for the whole list,
// so a long list of equal captions costs no more than any other.
std::vector<TListLine> ListLines(const TItemList& items);

} // namespace Catalogue
