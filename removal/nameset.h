// SPDX-License-Identifier: MIT
#pragma once

// A set of names, for the passes over a block's name lists: a block can list millions of
// references to a few thousand names, and each pass asks about every one. Open addressing
// in one flat table (no node per name), the names' bytes copied side by side, so a lookup
// of a name already in the set reads one slot and a few bytes near the other names, not a
// string somewhere in the list of millions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Removal {

class TNameSet final {
public:
    // expected: about how many names will be inserted (a hint for the first table).
    explicit TNameSet(std::size_t expected = 0);

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // True when name was not in the set yet.
    bool Insert(std::string_view name) { return InsertAt(name).second; }
    // The name's number (names are numbered 0, 1, ... in the order first inserted), and
    // whether it is new.
    std::pair<std::size_t, bool> InsertAt(std::string_view name);
    bool Contains(std::string_view name) const { return IndexOf(name) != kNone; }
    // The name's number, or kNone.
    std::size_t IndexOf(std::string_view name) const;
    std::size_t Size() const { return count_; }

private:
    // Sixteen bytes, so that the table of a hundred thousand names stays small. A kept
    // name is its number (four bytes) followed by its bytes.
    struct TSlot {
        const char* Kept = nullptr; // null: empty
        std::uint32_t Size = 0;
        std::uint32_t Hash = 0; // the hash's low half
    };

    static std::uint32_t IndexAt(const TSlot& slot);
    const char* Keep(std::string_view name, std::uint32_t index); // a lasting copy

    std::size_t Find(std::string_view name, std::size_t hash) const; // the name's slot, or an empty one
    void Grow();

    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> chunks_; // the copies; a chunk never moves
    std::size_t chunkLeft_ = 0;
};

// Each of names once, in the order first listed: the steps after the scan that act on a
// name once, however often a block lists it, then meet each name once too.
std::vector<std::string> DistinctNames(const std::vector<std::string>& names);

} // namespace Removal
