// SPDX-License-Identifier: MIT
#pragma once

// The order of the item lists' captions, as the system's sorted lists order them for the
// interface language.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform {

enum class TCollationLanguage { German, English }; // de-DE / en-US

class TCaptionCollator final {
public:
    explicit TCaptionCollator(TCollationLanguage language);
    ~TCaptionCollator();
    TCaptionCollator(const TCaptionCollator&) = delete;
    TCaptionCollator& operator=(const TCaptionCollator&) = delete;

    // CP1252 texts; <0, 0, >0. Case ignored, accents kept, as the lists are sorted.
    int Compare(std::string_view a, std::string_view b) const;

    // The indices of count texts (textAt(i) is the one at i, read as often as the sort
    // needs) in their order by Compare; equal texts keep their order. A back end may sort
    // through keys of its own: n texts cost n keys and O(n log n) byte comparisons. At most
    // 2^32 - 1 texts.
    using TTextAt = std::function<std::string_view(std::size_t)>;
    std::vector<std::uint32_t> StableOrder(std::size_t count, const TTextAt& textAt) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// StableOrder through Compare alone, for a back end without keys of its own.
std::vector<std::uint32_t> StableOrderByCompare(
    const TCaptionCollator& collator, std::size_t count, const TCaptionCollator::TTextAt& textAt);

// 0, 1, ... count - 1; a length_error past 2^32 - 1.
std::vector<std::uint32_t> Indices(std::size_t count);

} // namespace Platform
