// SPDX-License-Identifier: MIT
#pragma once

// The values of one key as a lookup gathers them: typed data in the registry's own form,
// found by name ignoring case, with the file's lines each value came from.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// A value as its key holds it, decoded into room of its own.
struct TValue {
    std::u16string Name; // empty for the default value "@"
    std::uint32_t Type = kRegNone;
    // As the registry holds it: strings are UTF-16LE including Wine's terminating NUL.
    // A value line Wine cannot parse leaves a REG_NONE value without data, as Wine does.
    std::string Data;
    // Every line of the file that belongs to this value, continuation lines included. A
    // value that occurs more than once (duplicated sections) has the lines of each.
    std::vector<TByteRange> Lines;
};

struct TParsedValue;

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
        Reserve(size_ + 1);
        T* item = data_ + size_++;
        ::new (static_cast<void*>(item)) T;
        return *item;
    }
    // count elements copied in at the end.
    void AppendRange(const T* from, std::size_t count)
    {
        Reserve(size_ + count);
        if (count > 0)
            std::memcpy(data_ + size_, from, count * sizeof(T));
        size_ += count;
    }
    void Reserve(std::size_t count)
    {
        if (count <= capacity_)
            return;
        std::size_t capacity = capacity_ == 0 ? 16 : capacity_;
        while (capacity < count) {
            if (capacity > SIZE_MAX / 2 / sizeof(T))
                throw std::bad_alloc();
            capacity *= 2;
        }
        void* grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
    }
    void CopyFrom(const TGrowingArray& other)
    {
        Clear();
        AppendRange(other.data_, other.size_);
    }
    void Resize(std::size_t count)
    {
        Reserve(count);
        size_ = count;
    }
    // Drops the elements from count on and gives their room back.
    void ShrinkTo(std::size_t count)
    {
        if (count >= size_)
            return;
        size_ = count;
        if (void* shrunk = std::realloc(data_, std::max<std::size_t>(count, 1) * sizeof(T))) {
            data_ = static_cast<T*>(shrunk);
            capacity_ = std::max<std::size_t>(count, 1);
        }
    }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    void Erase(std::size_t index)
    {
        std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(T));
        --size_;
    }
    void Clear() { size_ = 0; }
    // Clears and gives the room back.
    void Release()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The values of one key, in the file's order; a name that occurs twice is one value with
// the first occurrence's name and place and the last one's data, as when Wine loads the
// file.
//
// The table keeps each value's lines as the file has them, copied into one block, and a
// record of two words per value; names and data are decoded when asked for. Names are
// found through a sorted array of one word per value (part of a seeded hash of the folded
// name, and the value's index). So a key costs about its lines' bytes plus 24 bytes a
// value, however long its names and data.
class TKeyValues final {
public:
    TKeyValues() = default;
    TKeyValues(TKeyValues&&) noexcept = default;
    TKeyValues& operator=(TKeyValues&&) noexcept = default;

    // The seed of every table's name hash: drawn once per process.
    static std::uint64_t ProcessSeed();
    // A table hashing its names with another seed; what it finds is the same.
    explicit TKeyValues(std::uint64_t seed)
        : seed_(seed)
    {
    }

    // The values as a list whose elements are decoded when read.
    class TList final {
    public:
        class TIterator final {
        public:
            using value_type = TValue;
            using difference_type = std::ptrdiff_t;
            TIterator() = default;
            TIterator(const TKeyValues* owner, std::size_t index)
                : owner_(owner)
                , index_(index)
            {
            }
            TValue operator*() const { return owner_->At(index_); }
            TIterator& operator++()
            {
                ++index_;
                return *this;
            }
            TIterator operator++(int)
            {
                TIterator was = *this;
                ++index_;
                return was;
            }
            bool operator==(const TIterator& other) const { return index_ == other.index_; }

        private:
            const TKeyValues* owner_ = nullptr;
            std::size_t index_ = 0;
        };

        explicit TList(const TKeyValues& owner)
            : owner_(&owner)
        {
        }
        std::size_t size() const { return owner_->Size(); }
        bool empty() const { return owner_->Size() == 0; }
        TValue operator[](std::size_t index) const { return owner_->At(index); }
        TValue front() const { return owner_->At(0); }
        TIterator begin() const { return { owner_, 0 }; }
        TIterator end() const { return { owner_, owner_->Size() }; }

    private:
        const TKeyValues* owner_;
    };

    TList Values() const { return TList(*this); }
    std::size_t Size() const { return records_.Size(); }
    // The value at index, decoded.
    TValue At(std::size_t index) const;
    // The value at index decoded into out's room (reused from value to value): its Name,
    // Type and Bytes; Lines is the first of the value's lines only (LinesOf has them all).
    void Decode(std::size_t index, TParsedValue& out) const;
    // The value's name alone.
    void NameOf(std::size_t index, std::u16string& out) const;
    std::vector<TByteRange> LinesOf(std::size_t index) const;

    // The value whose name equals name ignoring case, or -1.
    int Find(std::u16string_view name) const;

    // While a filter is set, a lookup keeps only the values whose name it accepts: one
    // value of a large key is found without room for the others.
    void KeepOnly(std::function<bool(std::u16string_view)> wanted) { KeepOnly(std::move(wanted), {}); }
    // The same, where wanted takes a name of printable ASCII alone (no escape in the file)
    // exactly when it equals plain ignoring case: such names are then told from the file's
    // bytes, without decoding them.
    void KeepOnly(std::function<bool(std::u16string_view)> wanted, std::u16string_view plain);
    bool Filtered() const { return static_cast<bool>(wanted_); }
    bool Wants(std::u16string_view name) const { return !wanted_ || wanted_(name); }
    // For a filter given a plain name: whether the quoted name written as bytes (a run
    // without '"', '\\', NUL or bytes from 0x80 on) is wanted.
    bool HasPlain() const { return hasPlain_; }
    // The plain name's length in bytes.
    std::size_t PlainSize() const { return plainFolded_.size(); }
    bool WantsPlain(std::string_view bytes) const;

    // A value's lines as the file has them from fileBegin on (the value's own lines and
    // nothing else), its name already decoded. Merged with values given before under the
    // same name by Seal.
    void Add(std::string_view lines, std::size_t fileBegin, std::u16string_view name);
    // Makes one value of each name given more than once. A lookup calls it once it has
    // added every value; Add after it starts a new round.
    void Seal();
    // The values from index on are read no more (the last ones read first, the table
    // cleared after): their room may go back, a megabyte at a time.
    void DropFrom(std::size_t index);
    // Takes a copy of other's values (a filter stays as it is).
    void CopyFrom(const TKeyValues& other);
    void Erase(std::size_t index);
    // Drops every value and gives their room back.
    void Clear();

private:
    // Where a value's lines are in lines_, and whether it occurs more than once.
    struct TRecord {
        std::uint64_t Begin = 0;
        std::uint64_t Size = 0; // kRepeated is set when the value occurs more than once
    };
    static constexpr std::uint64_t kRepeated = std::uint64_t { 1 } << 63;
    // A run of lines_ copied from one stretch of the file.
    struct TChunk {
        std::uint64_t Begin = 0; // in lines_
        std::uint64_t FileBegin = 0;
    };
    // A value given more than once: the last occurrence's lines, and where all of them are
    // in the file.
    struct TRepeat {
        std::size_t Index = 0;
        TRecord Last;
        std::vector<TByteRange> Lines;
    };

    std::string_view LinesOfRecord(const TRecord& record) const
    {
        return { lines_.Data() + record.Begin, static_cast<std::size_t>(record.Size & ~kRepeated) };
    }
    std::uint64_t FileOffset(std::uint64_t at) const;
    void Parse(const TRecord& record, TParsedValue& out) const;
    const TRepeat* RepeatOf(std::size_t index) const;
    static std::uint64_t Entry(std::uint64_t hash, std::size_t index) { return (hash >> 32 << 32) | index; }
    static std::size_t EntryIndex(std::uint64_t entry) { return static_cast<std::uint32_t>(entry); }

    std::uint64_t seed_ = ProcessSeed();
    std::function<bool(std::u16string_view)> wanted_;
    bool hasPlain_ = false;
    std::u16string plainFolded_;
    TGrowingArray<char> lines_;
    TGrowingArray<TRecord> records_;
    TGrowingArray<TChunk> chunks_;
    std::uint64_t chunkFileEnd_ = 0; // the file offset just past the last lines added
    // The hash's high half and the value's index, sorted once sealed.
    TGrowingArray<std::uint64_t> index_;
    bool sealed_ = true;
    std::vector<TRepeat> repeats_; // by Index
};

} // namespace Hive
