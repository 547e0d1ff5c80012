// SPDX-License-Identifier: MIT
#pragma once

// A plain reader that walks every line the way wineserver loads a file, without the
// lookup's shortcuts, and the checks that hold FindKey to it: over the whole file, read
// piece by piece, with every section line decoded, and for several keys in one pass.

#include "hive.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Hive::Testing {

struct TReference {
    bool Found = false;
    std::vector<std::pair<std::u16string, std::pair<std::uint32_t, std::string>>> Values;
};

TReference ReferenceLookup(const std::string& file, std::u16string_view keyPath);

// Both lookups found exactly the same: result, values, their order, data and lines.
void ExpectSameValues(TKeyLookup lookup, const TKeyValues& values, TKeyLookup wholeLookup,
    const TKeyValues& whole, const std::string& what);

// The lookup over the file read piece by piece finds exactly what it finds over the whole
// file.
void ExpectSameWhenReadInPieces(const std::string& file, std::u16string_view key, const TKeyValues& whole,
    TKeyLookup lookup, std::size_t pieceSize, std::size_t readSize, const std::string& what);

// Piece by piece, and with every section line decoded, the lookup finds what it finds over
// the whole file.
void ExpectSameInPieces(const std::string& file, std::u16string_view key, const std::string& what);

// As ExpectSameInPieces, and the values are the reference reader's; cutting a value's
// lines out leaves a file whose key no longer has it.
void ExpectSameAsReference(const std::string& file, std::u16string_view key, const std::string& what);

// For each value of whole (what the lookup over the whole file found), a lookup that keeps
// only that name, over the whole file and read in pieces, finds that value alone, with the
// same name, data and lines.
void ExpectEachValueFoundAlone(const std::string& file, std::u16string_view key, const TKeyValues& whole,
    TKeyLookup lookup, const std::string& what);

// Several keys looked up in one pass, over the whole file and read in pieces, find for each
// what a lookup of it alone finds, also with keys given twice (in other case) and a path
// no key can have.
void ExpectFindKeysFindsWhatFindKeyFinds(
    const std::string& file, std::span<const std::u16string> keys, const std::string& what);

} // namespace Hive::Testing
