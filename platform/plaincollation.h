// SPDX-License-Identifier: MIT
#pragma once

// Sort keys built without the collator for the common texts of the lists.

#include <QCollator>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

// Keys for CP1252 texts of printable ASCII and of letters that decompose canonically into
// an ASCII letter and one combining accent (ä, é, Š ...). A collator that ignores case but
// keeps accents gives each such character one primary weight, its base letter's, and
// compares the accents only where all base letters agree, one after another. So a key of
// the base letters' primary ranks, a level separator below every rank, and then for each
// character a common weight followed by its accent's rank orders texts as the collator's
// own keys do. The signs of the code page that weigh as one character of their own (€, §)
// take a primary rank beside the ASCII ones. The ranks are read off the collator itself. A
// text with any other character (ß, æ, ½, a control, a no-break space) has no such key.
class TPlainCollation final {
public:
    // collator: case-insensitive, numeric mode off, as the lists are sorted with.
    explicit TPlainCollation(const QCollator& collator);

    // Appends text's key to keys and returns true; false, keys unchanged, when text has
    // no such key. Keys compare as byte strings (std::string_view::compare).
    bool AppendKey(std::string_view text, std::string& keys) const;

private:
    static constexpr std::uint8_t kSeparator = 1;
    static constexpr std::uint8_t kCommon = 2;
    static constexpr std::uint8_t kFirstRank = 2;
    std::array<std::uint8_t, 256> primary_ {}; // per byte; 0: a text holding it has no key
    std::array<std::uint8_t, 256> accent_ {}; // per byte; 0: no accent
};

} // namespace Platform
