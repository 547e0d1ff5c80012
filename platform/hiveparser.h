// SPDX-License-Identifier: MIT
#pragma once

// Reading Wine's registry hive text ("WINE REGISTRY Version 2") the way wineserver reads
// it, for one key at a time. Only the sections of the key asked for are decoded; the rest
// of the file is skimmed for section header lines, so a lookup in a large hive costs
// little more than reading it once (and, read piece by piece, needs no room for all of it).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform::Hive {

inline constexpr std::string_view kHeaderLine = "WINE REGISTRY Version 2";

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

// Decodes a quoted run as Wine does, from text[pos] up to the first unescaped endChar:
// escapes \a \b \e \f \n \r \t \v, \x with 1 to 4 hex digits, octal \0..\7 with up to 3
// digits, any other \c as c; raw UTF-8 is decoded and invalid UTF-8 bytes are dropped.
// Returns the offset just past endChar, or nothing when endChar is missing.
std::optional<std::size_t> DecodeString(
    std::string_view text, std::size_t pos, char endChar, std::u16string& out);

// Wine's name comparison: UTF-16 unit by unit, ignoring case.
std::u16string FoldCase(std::u16string_view name);
bool NamesEqual(std::u16string_view a, std::u16string_view b);

// A string value's text: its UTF-16LE data up to the first NUL.
std::u16string StringData(std::string_view data);

// Where a value's lines go back into a hive so that the file reads as Wine would have
// saved it: keys in tree order (components compared ignoring case, a parent before its
// children), values sorted by name ignoring case, shorter first on a common start. The
// value's own name is read from its first line. Returns the file with the lines in place;
// when the key has no section of its own, one is made ("[path] seconds" and "#time=") at
// its place among the others. Nothing when the file cannot be parsed or the value is
// already there.
std::optional<std::string> WithValueLines(
    std::string_view file, std::u16string_view keyPath, std::string_view lines, std::uint64_t unixSeconds);

// The name a value line starts with ("@" is the default value: empty); nothing when the
// line is no value line.
std::optional<std::u16string> ValueLineName(std::string_view lines);

// The file with the given ranges cut out (ranges may come in any order, not overlapping).
std::string WithoutRanges(std::string_view file, std::vector<TByteRange> ranges);

} // namespace Platform::Hive
