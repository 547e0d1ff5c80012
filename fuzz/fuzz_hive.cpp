// SPDX-License-Identifier: MIT
// Arbitrary bytes as user.reg, read for the planner's keys and for the key its first
// section names, over the whole file, piece by piece and with every section line decoded
// (the same result). For every key found, taking one
// value's lines out (what deleting it writes) must leave a file in which that value is gone and every other
// value of the key reads as before, and a lookup of one value's name alone finds it as the
// whole lookup has it.

#include "hive.h"
#include "piecereader.h"
#include "plannerkeys.h"
#include "textutil.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Hive;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The path inside the file's first "[...]" line, decoded as the parser decodes it.
std::u16string FirstSectionPath(std::string_view file)
{
    const std::size_t open = file.find("\n[");
    std::u16string path;
    if (open == std::string_view::npos || !DecodeString(file, open + 2, ']', path))
        return {};
    return path;
}

void CheckSame(TKeyLookup lookup, const TKeyValues& values, TKeyLookup wholeLookup, const TKeyValues& whole)
{
    Check(lookup == wholeLookup);
    Check(values.Values().size() == whole.Values().size());
    for (std::size_t i = 0; i < whole.Values().size(); ++i) {
        const TValue& a = values.Values()[i];
        const TValue& b = whole.Values()[i];
        Check(a.Name == b.Name && a.Type == b.Type && a.Data == b.Data && a.Lines.size() == b.Lines.size());
        for (std::size_t k = 0; k < a.Lines.size(); ++k)
            Check(a.Lines[k].Begin == b.Lines[k].Begin && a.Lines[k].End == b.Lines[k].End);
    }
}

// Read piece by piece, and with every section line decoded in full, the lookup finds exactly
// what it finds over the whole file.
void CheckPieces(std::string_view file, std::u16string_view key, TKeyLookup lookup, const TKeyValues& whole)
{
    const std::size_t pieceSize = 1 + file.size() % 13;
    TPieceReader reader(file, 1 + file.size() % 5);
    TKeyValues values;
    const TKeyLookup pieces = FindKey(reader, key, values, pieceSize);
    CheckSame(pieces, values, lookup, whole);
    TKeyValues decoded;
    const TKeyLookup decodedLookup = FindKeyDecodingEverySection(file, key, decoded);
    CheckSame(decodedLookup, decoded, lookup, whole);
}

void CheckKey(std::string_view file, std::u16string_view key)
{
    TKeyValues values;
    const TKeyLookup lookup = FindKey(file, key, values);
    CheckPieces(file, key, lookup, values);
    if (lookup != TKeyLookup::Found)
        return;
    const std::vector<TValue> found(values.Values().begin(), values.Values().end());
    for (std::size_t i = 0; i < found.size(); ++i) {
        Check(values.Find(found[i].Name) == static_cast<int>(i));
        for (const TByteRange& line : found[i].Lines)
            Check(line.Begin < line.End && line.End <= file.size());
    }
    // Each of the first few values looked up alone, over the whole file and in pieces, its
    // name given as plain too: that value alone, as the whole lookup has it.
    for (std::size_t i = 0; i < found.size() && i < 4; ++i) {
        const std::u16string wanted = found[i].Name;
        for (const bool pieces : { false, true }) {
            TKeyValues alone;
            alone.KeepOnly([&wanted](std::u16string_view name) { return NamesEqual(name, wanted); },
                pieces ? std::u16string_view(wanted) : std::u16string_view());
            TPieceReader reader(file, 1 + file.size() % 7);
            const TKeyLookup one
                = pieces ? FindKey(reader, key, alone, 1 + file.size() % 11) : FindKey(file, key, alone);
            Check(one == TKeyLookup::Found && alone.Size() == 1);
            const TValue value = alone.Values()[0];
            Check(value.Name == found[i].Name && value.Type == found[i].Type && value.Data == found[i].Data
                && value.Lines.size() == found[i].Lines.size());
            for (std::size_t k = 0; k < value.Lines.size(); ++k)
                Check(value.Lines[k].Begin == found[i].Lines[k].Begin
                    && value.Lines[k].End == found[i].Lines[k].End);
        }
    }
    // Deleting each of the first few values in turn.
    for (std::size_t i = 0; i < found.size() && i < 4; ++i) {
        if (found[i].Lines.empty())
            continue;
        const std::string rest = WithoutRanges(file, { found[i].Lines.begin(), found[i].Lines.end() });
        Check(rest.size() < file.size());
        TKeyValues after;
        Check(FindKey(rest, key, after) == TKeyLookup::Found);
        Check(after.Find(found[i].Name) < 0);
        for (std::size_t j = 0; j < found.size(); ++j) {
            if (j == i)
                continue;
            const int k = after.Find(found[j].Name);
            Check(k >= 0);
            const TValue& kept = after.Values()[static_cast<std::size_t>(k)];
            Check(kept.Type == found[j].Type && kept.Data == found[j].Data);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::vector<std::u16string> keys;
    for (const char* key : Host::kStartUpKeys)
        keys.push_back(Platform::Cp1252ToUtf16(key));
    keys.push_back(FirstSectionPath(file));
    for (const std::u16string& key : keys)
        CheckKey(file, key);
    // All of them in one pass, as a start-up looks them up.
    std::vector<TKeyValues> together(keys.size());
    const std::vector<TKeyLookup> lookups = FindKeys(file, keys, together);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        TKeyValues alone;
        CheckSame(lookups[i], together[i], FindKey(file, keys[i], alone), alone);
    }
    return 0;
}
