// SPDX-License-Identifier: MIT
#pragma once

// The order of the item lists' captions, as the system's sorted lists order them for the
// interface language.

#include <cstddef>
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

    // The indices of texts in their order by Compare; equal texts keep their order. A back
    // end may sort through keys of its own: n texts cost n keys and O(n log n) byte
    // comparisons.
    std::vector<std::size_t> StableOrder(const std::vector<std::string_view>& texts) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// StableOrder through Compare alone, for a back end without keys of its own.
std::vector<std::size_t> StableOrderByCompare(
    const TCaptionCollator& collator, const std::vector<std::string_view>& texts);

} // namespace Platform
