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
    // InsertAt of each name in turn, the numbers into numbers. The table's memory is asked
    // for ahead of the lookups, so the lookups of a batch wait for memory together rather
    // than one after the other: a block of millions of references numbers them that way.
    void InsertAll(const std::string_view* names, std::size_t count, std::uint32_t* numbers);
    bool Contains(std::string_view name) const { return IndexOf(name) != kNone; }
    // The name's number, or kNone.
    std::size_t IndexOf(std::string_view name) const;
    std::size_t Size() const { return count_; }
    // The name numbered index (below Size()); the view lasts as long as the set.
    std::string_view Name(std::size_t index) const { return names_[index]; }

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
    std::size_t Home(std::size_t hash) const { return (hash >> 32 ^ hash) & (slots_.size() - 1); }
    std::pair<std::size_t, bool> InsertHashed(std::string_view name, std::size_t hash);
    void Grow();

    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
    std::vector<std::string_view> names_; // by number, into the chunks
    std::vector<std::unique_ptr<char[]>> chunks_; // the copies; a chunk never moves
    std::size_t chunkLeft_ = 0;
};

} // namespace Removal
