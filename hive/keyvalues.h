// SPDX-License-Identifier: MIT
#pragma once

// The values of one key as a lookup gathers them: typed data in the registry's own form,
// found by name ignoring case, with the file's lines each value came from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Hive {

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// Bytes [Begin, End) of the file; for a line, End is just past its '\n' (or the file's end).
struct TByteRange {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// A value as its key holds it. The views point into the TKeyValues the value came from and
// stay valid while it lives, until it is cleared.
struct TValue {
    std::u16string_view Name; // empty for the default value "@"
    std::uint32_t Type = kRegNone;
    // As the registry holds it: strings are UTF-16LE including Wine's terminating NUL.
    // A value line Wine cannot parse leaves a REG_NONE value without data, as Wine does.
    std::string_view Data;
    // Every line of the file that belongs to this value, continuation lines included. A
    // value that occurs more than once (duplicated sections) has the lines of each.
    std::span<const TByteRange> Lines;
};

// An array of trivially copyable elements that grows by realloc: a large one is moved by
// remapping its pages, not copied into fresh ones, so its memory is touched once however
// often it grows. Clearing keeps the room.
template <typename T> class TGrowingArray final {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TGrowingArray() = default;
    TGrowingArray(TGrowingArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr))
        , size_(std::exchange(other.size_, 0))
        , capacity_(std::exchange(other.capacity_, 0))
    {
    }
    TGrowingArray& operator=(TGrowingArray&& other) noexcept
    {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~TGrowingArray() { std::free(data_); }

    std::span<const T> View() const { return { data_, size_ }; }
    std::size_t Size() const { return size_; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }
    // A new last element, default-initialized, for the caller to fill in place (an element
    // built elsewhere and copied in would go through memory twice).
    T& Append()
    {
        if (size_ == capacity_) {
            const std::size_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
            if (capacity > SIZE_MAX / sizeof(T))
                throw std::bad_alloc();
            void* grown = std::realloc(data_, capacity * sizeof(T));
            if (!grown)
                throw std::bad_alloc();
            data_ = static_cast<T*>(grown);
            capacity_ = capacity;
        }
        T* item = data_ + size_++;
        ::new (static_cast<void*>(item)) T;
        return *item;
    }
    void Erase(std::size_t index)
    {
        std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(T));
        --size_;
    }
    void Clear() { size_ = 0; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The values of one key, in the file's order; a name that occurs twice is one value whose
// data is the last occurrence's, as when Wine loads the file.
//
// Names, data and lines live in blocks the object owns, and names are found through an
// open-addressing table of value indexes keyed by a hash of the folded name: no
// allocation per value, so reading a key costs the same per value however many values it
// holds. Moving the object keeps every view valid; it cannot be copied.
class TKeyValues final {
public:
    TKeyValues() = default;
    TKeyValues(TKeyValues&&) noexcept = default;
    TKeyValues& operator=(TKeyValues&&) noexcept = default;

    std::span<const TValue> Values() const { return values_.View(); }
    // The value whose name equals name ignoring case, or -1.
    int Find(std::u16string_view name) const;
    // Takes a copy of what value views: a new name is added at the end, a known one takes
    // the new type and data and adds the lines to its own.
    void Merge(const TValue& value);
    void Erase(std::size_t index);
    void Clear();

    // The seed of every table's name hash: drawn once per process.
    static std::uint64_t ProcessSeed();
    // A table hashing its names with another seed; what it finds is the same.
    explicit TKeyValues(std::uint64_t seed)
        : seed_(seed)
    {
    }

private:
    // The slot holding the value named name, or the empty slot where it would go.
    std::size_t SlotFor(std::u16string_view name, std::uint64_t hash) const;
    // Moves the entries to a table of slotCount slots, leaving out the value at index
    // erased (the values after it have moved down by one).
    void Rehash(std::size_t slotCount, std::size_t erased = std::string_view::npos);
    static std::uint64_t SlotEntry(std::size_t index, std::uint64_t hash)
    {
        return (hash >> 32 << 32) | (index + 1);
    }
    static std::size_t SlotIndex(std::uint64_t entry) { return static_cast<std::uint32_t>(entry) - 1u; }
    // Where a name's probe starts: the hash's top bits, which its slot entry keeps, so
    // that a larger table is filled from the entries alone.
    std::size_t FirstSlot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> slotShift_); }
    // Room for bytes bytes, aligned for any of the values' parts.
    void* Allocate(std::size_t bytes);

    std::uint64_t seed_ = ProcessSeed();
    TGrowingArray<TValue> values_;
    // A value's index + 1 in the low half, the high half of its hash in the high half; 0
    // when empty. A power of two long, 2^32 at most.
    std::vector<std::uint64_t> slots_;
    unsigned slotShift_ = 64; // 64 - log2(slots_.size())
    // A value's lines take room for the next power of two of their count, so that the
    // lines of a name that occurs again and again are added in place or moved to twice the
    // room: no more work or memory than their count.
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
};

} // namespace Hive
