// SPDX-License-Identifier: MIT
#include "itemlist.h"

#include "plannerkeys.h"
#include "registry.h"
#include "textutil.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Catalogue {

// Turns the text values of a registry key into a sorted list of items, and works out how each is
// named when its caption is blank or shared. LoadItemList fills the list through Add, restores the
// key's order and then sorts by caption. Texts lie in the list's blocks and items in a deque;
// sorting and reversing rearrange only the indices in order_. ListLines and NameForQuestion apply
// the same caption rule, so lists and dialogs mark the same items.
Platform::TCollationLanguage CollationLanguage(int langIndex)
{
    return langIndex == 0 ? Platform::TCollationLanguage::German : Platform::TCollationLanguage::English;
}

void TItemList::clear()
{
    items_.clear();
    order_.clear();
    blocks_.clear();
    blockUsed_ = 0;
    blockSize_ = 0;
}

char* TItemList::Room(std::size_t bytes)
{
    constexpr std::size_t kBlockBytes = std::size_t { 64 } << 10;
    // With 60,000 of 65,536 bytes used, a request for 6,000 starts a new block and the 5,536 left
    // over stay unused; one for 20,000, above the 16 KiB limit, gets its own block.
    if (blocks_.empty() || blockSize_ - blockUsed_ < bytes) {
        // Texts larger than a block get one of their own; the current block stays in use.
        if (bytes > kBlockBytes / 4 && !blocks_.empty()) {
            // Goes in before the last block, because blockUsed_ and blockSize_ describe
            // blocks_.back(). The insertion moves only the owning pointers, so texts handed out
            // earlier keep their addresses.
            blocks_.insert(blocks_.end() - 1, std::make_unique_for_overwrite<char[]>(bytes));
            return blocks_[blocks_.size() - 2].get();
        }
        blockSize_ = std::max(kBlockBytes, bytes);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    blockUsed_ += bytes;
    return at;
}

TMoebelItem& TItemList::Add(std::string_view valueName, std::string_view displayText)
{
    // order_ holds 32-bit indices; this bound keeps the cast below lossless.
    if (items_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many catalogue items");
    char* texts = Room(std::max<std::size_t>(valueName.size() + displayText.size(), 1));
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!valueName.empty())
        std::memcpy(texts, valueName.data(), valueName.size());
    if (!displayText.empty())
        std::memcpy(texts + valueName.size(), displayText.data(), displayText.size());
    order_.push_back(static_cast<std::uint32_t>(items_.size()));
    items_.push_back(TMoebelItem(texts, valueName.size(), displayText.size()));
    return items_.back();
}

// The indices count positions in the current order, not in items_: order_ {2, 0, 1} with order {1,
// 2, 0} becomes {0, 1, 2}. They are not checked, so each must be below size().
void TItemList::Reorder(const std::vector<std::uint32_t>& order)
{
    std::vector<std::uint32_t> reordered;
    reordered.reserve(order.size());
    for (const std::uint32_t index : order)
        reordered.push_back(order_[index]);
    order_ = std::move(reordered);
}

void TItemList::Reverse()
{
    std::reverse(order_.begin(), order_.end());
}

void SortItems(TItemList& items, Platform::TCollationLanguage language)
{
    const Platform::TCaptionCollator collator(language);
    items.Reorder(
        collator.StableOrder(items.size(), [&items](std::size_t i) { return items[i]->DisplayText(); }));
}

TItemList LoadItemList(
    const Platform::TWinePrefix& prefix, std::string_view key, Platform::TCollationLanguage language)
{
    TItemList items;
    {
        Platform::TRegistry registry(prefix);
        if (!registry.OpenKeyReadOnly(key))
            return items;
        // A value that is not text is no item: TakeStrings passes over it. The last value
        // comes first, so the key's room goes as the items take theirs.
        registry.TakeStrings(
            [&items](std::string_view name, std::string_view text) { items.Add(name, text); });
    }
    // Must come before the sort, which leaves equal captions in the order it finds them: here, the
    // key's.
    items.Reverse();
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
    // Without the cast, a CP1252 umlaut such as 0xE4 is negative where char is signed and would
    // count as blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

bool CaptionTellsApart(const TItemList& items, std::string_view displayText)
{
    if (BlankCaption(displayText))
        return false;
    const auto same = std::count_if(
        items.begin(), items.end(), [&](const auto& item) { return item->DisplayText() == displayText; });
    // The item itself is usually the one match; a caption found nowhere in the list passes too.
    return same <= 1;
}

std::vector<bool> CaptionsTellApart(const TItemList& items)
{
    // The keys are views of the items' own texts, compared byte for byte, so case matters here
    // though not in the sort.
    std::unordered_map<std::string_view, std::size_t> captions;
    captions.reserve(items.size());
    for (const auto& item : items)
        ++captions[item->DisplayText()];
    std::vector<bool> apart;
    apart.reserve(items.size());
    for (const auto& item : items)
        apart.push_back(!BlankCaption(item->DisplayText()) && captions[item->DisplayText()] <= 1);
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

std::vector<TListLine> ListLines(const TItemList& items)
{
    const std::vector<bool> apart = CaptionsTellApart(items);
    std::vector<TListLine> lines;
    lines.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TMoebelItem& item = *items[i];
        TListLine line { Platform::VisibleText(item.DisplayText()), {} };
        // Two items captioned Tisch with values T:1 and T:2 get equal captions but the tips
        // "Tisch" [T:1] and "Tisch" [T:2].
        if (!apart[i])
            line.Tip = Platform::VisibleText(NameForQuestion(item.DisplayText(), item.ValueName(), false));
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace Catalogue
