// SPDX-License-Identifier: MIT
#pragma once

// Finding keys in Wine's registry hive text ("WINE REGISTRY Version 2") the way wineserver
// reads it. Only the sections of the keys asked for are decoded; the rest of the file is
// skimmed for section lines, so a lookup in a large hive costs little more than reading it
// once (and, read piece by piece, needs no room for all of it).

#include "keyvalues.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Hive {

enum class TKeyLookup {
    Found,
    NoKey,
    Unparseable, // not a hive Wine would load (and so one we must never write)
};

// Looks the key up (path below the branch, components separated by '\'); when found, its
// values are in values (none when the file is refused). A key that only has subkeys
// exists without a section of its own.
TKeyLookup FindKey(std::string_view file, std::u16string_view keyPath, TKeyValues& values);

// FindKey for several keys in one pass over the file: results[i] and values[i] are what
// FindKey gives for keyPaths[i]. values holds as many objects as keyPaths.
std::vector<TKeyLookup> FindKeys(
    std::string_view file, std::span<const std::u16string> keyPaths, std::span<TKeyValues> values);

// FindKey with every section line decoded in full, none passed over for its bytes alone:
// what the tests and the fuzzer hold FindKey to.
TKeyLookup FindKeyDecodingEverySection(
    std::string_view file, std::u16string_view keyPath, TKeyValues& values);

// A hive's bytes in order, a piece at a time (a file being read, say).
class THiveReader {
public:
    virtual ~THiveReader() = default;
    // Up to size bytes into data; 0 once the file has no more. May throw.
    virtual std::size_t Read(char* data, std::size_t size) = 0;
};

// FindKey over a file read through reader, pieceSize bytes at a time: the same result as
// over the whole file, while memory holds only a window of it (the lines since the last
// one that surely ends any hex list, widened to hold a section of the key whole). Line
// ranges are offsets in the file. A file whose lines all run into each other ends up held
// whole: the reader bounds it.
TKeyLookup FindKey(THiveReader& reader, std::u16string_view keyPath, TKeyValues& values,
    std::size_t pieceSize = std::size_t { 128 } << 10);

// FindKeys over a file read through reader, as FindKey over it reads one key.
std::vector<TKeyLookup> FindKeys(THiveReader& reader, std::span<const std::u16string> keyPaths,
    std::span<TKeyValues> values, std::size_t pieceSize = std::size_t { 128 } << 10);

} // namespace Hive
