// SPDX-License-Identifier: MIT
#include "namelist.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Removal {

TNameList::TNameList(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        push_back(name);
}

TNameList& TNameList::operator=(std::initializer_list<std::string_view> names)
{
    clear();
    for (const std::string_view name : names)
        push_back(name);
    return *this;
}

void TNameList::push_back(std::string_view name)
{
    if (!table_)
        table_ = std::make_shared<TNameSet>();
    ids_.push_back(static_cast<std::uint32_t>(table_->InsertAt(name).first));
}

void TNameList::clear()
{
    ids_.clear();
    ids_.shrink_to_fit();
    table_.reset();
}

void TNameList::Append(const TNameList& other)
{
    if (other.ids_.empty())
        return;
    if (&other == this) {
        ids_.reserve(ids_.size() * 2);
        std::copy_n(ids_.begin(), ids_.size(), std::back_inserter(ids_));
        return;
    }
    if (ids_.empty() || table_ == other.table_) {
        table_ = other.table_;
        ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end());
        return;
    }
    constexpr auto kUnknown = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> here(other.table_->Size(), kUnknown);
    ids_.reserve(ids_.size() + other.ids_.size());
    for (const std::uint32_t id : other.ids_) {
        if (here[id] == kUnknown)
            here[id] = static_cast<std::uint32_t>(table_->InsertAt(other.table_->Name(id)).first);
        ids_.push_back(here[id]);
    }
}

void TNameList::Take(TNameList& other)
{
    if (ids_.empty()) {
        ids_ = std::move(other.ids_);
        table_ = std::move(other.table_);
    } else {
        Append(other);
    }
    other.clear();
}

void TNameList::EraseMarked(const std::vector<std::uint8_t>& usedById)
{
    std::erase_if(ids_, [&usedById](std::uint32_t id) { return usedById[id] == 2; });
    if (ids_.empty())
        table_.reset();
}

std::vector<std::string> TNameList::Distinct() const
{
    std::vector<std::string> distinct;
    ForEachDistinct([&distinct](std::string_view name) { distinct.emplace_back(name); });
    return distinct;
}

std::vector<std::string> TNameList::Strings() const
{
    std::vector<std::string> names;
    names.reserve(ids_.size());
    for (const std::string_view name : *this)
        names.emplace_back(name);
    return names;
}

bool operator==(const TNameList& a, const TNameList& b)
{
    if (a.ids_.size() != b.ids_.size())
        return false;
    if (a.table_ == b.table_)
        return a.ids_ == b.ids_;
    return std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const TNameList& a, const std::vector<std::string>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace Removal
