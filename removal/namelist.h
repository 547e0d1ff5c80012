// SPDX-License-Identifier: MIT
#pragma once

// A list of names as a block or a removal keeps them: in the order found, duplicates
// kept. A block may list millions of references to a few thousand names, so the list
// holds a number per entry into a table of the distinct names, which the lists made from
// one parse share. Reading it gives the names back as views into that table.

#include "nameset.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Removal {

class TNameList final {
public:
    using TTable = std::shared_ptr<TNameSet>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TNameSet* table, const std::uint32_t* at)
            : table_(table)
            , at_(at)
        {
        }
        std::string_view operator*() const { return table_->Name(*at_); }
        std::string_view operator[](difference_type n) const { return table_->Name(at_[n]); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++at_;
            return old;
        }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator& operator+=(difference_type n)
        {
            at_ += n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.at_ - b.at_;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

    private:
        const TNameSet* table_ = nullptr;
        const std::uint32_t* at_ = nullptr;
    };
    using value_type = std::string_view;
    using iterator = const_iterator;

    TNameList() = default;
    // An empty list whose names go into table (shared with other lists).
    explicit TNameList(TTable table)
        : table_(std::move(table))
    {
    }
    // The names table numbers as ids gives them, in that order.
    TNameList(TTable table, std::vector<std::uint32_t> ids)
        : table_(std::move(table))
        , ids_(std::move(ids))
    {
    }
    TNameList(std::initializer_list<std::string_view> names);
    TNameList& operator=(std::initializer_list<std::string_view> names);

    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    std::string_view operator[](std::size_t i) const { return table_->Name(ids_[i]); }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[ids_.size() - 1]; }
    const_iterator begin() const { return { table_.get(), ids_.data() }; }
    const_iterator end() const { return { table_.get(), ids_.data() + ids_.size() }; }

    void push_back(std::string_view name);
    void reserve(std::size_t count) { ids_.reserve(count); }
    // Empties the list and lets go of its table.
    void clear();

    // other's names after these, in their order. Taking from a list of another table
    // looks each of its distinct names up once.
    void Append(const TNameList& other);
    // As Append; other is left empty.
    void Take(TNameList& other);

    // Drops every entry whose name used(name) says is used; used is asked once per
    // distinct name of the list. Order and duplicates of the rest stay.
    template <typename TUsed> void EraseIf(TUsed used);

    // f(name) for each name once, in the order first listed.
    template <typename TVisit> void ForEachDistinct(TVisit f) const;
    // Each name once, in the order first listed.
    std::vector<std::string> Distinct() const;
    // The names as strings, in order with duplicates.
    std::vector<std::string> Strings() const;

    // The table's numbers, in order; the table gives each number's name.
    const std::vector<std::uint32_t>& Ids() const { return ids_; }
    const TNameSet* Table() const { return table_.get(); }

    friend bool operator==(const TNameList& a, const TNameList& b);
    friend bool operator==(const TNameList& a, const std::vector<std::string>& b);

private:
    void EraseMarked(const std::vector<std::uint8_t>& usedById);

    TTable table_;
    std::vector<std::uint32_t> ids_;
};

template <typename TUsed> void TNameList::EraseIf(TUsed used)
{
    if (ids_.empty())
        return;
    // 0: not asked yet, 1: stays, 2: used.
    std::vector<std::uint8_t> usedById(table_->Size(), 0);
    for (const std::uint32_t id : ids_)
        if (usedById[id] == 0)
            usedById[id] = used(table_->Name(id)) ? 2 : 1;
    EraseMarked(usedById);
}

template <typename TVisit> void TNameList::ForEachDistinct(TVisit f) const
{
    if (ids_.empty())
        return;
    std::vector<bool> seen(table_->Size(), false);
    for (const std::uint32_t id : ids_)
        if (!seen[id]) {
            seen[id] = true;
            f(table_->Name(id));
        }
}

} // namespace Removal
