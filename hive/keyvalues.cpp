// SPDX-License-Identifier: MIT
#include "keyvalues.h"

#include "hivecase.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <exception>
#include <random>
#include <stdexcept>

namespace Hive {

namespace {

// A hash of the folded units, four to a multiplication: names equal ignoring case hash
// alike, and both the low bits (the slot) and the high ones (kept in the slot) depend on
// every unit. The seed is the table's: a hive cannot choose names that all fall into one
// run of slots, which would make reading a key quadratic in its values.
std::uint64_t FoldedHash(std::u16string_view name, std::uint64_t seed)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = ((name.size() + 1) ^ seed) * kMultiplier;
    std::size_t i = 0;
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    for (; i + 4 <= name.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        if ((word & (kLanes * 0xFF80u)) == 0 && std::endian::native == std::endian::little) {
            // Four ASCII units: 'A'..'Z' lowered together (bit 7 of a lane marks one).
            const std::uint64_t upper
                = (word + kLanes * (0x80u - 'A')) & ~(word + kLanes * (0x7Fu - 'Z')) & (kLanes * 0x80u);
            word |= upper >> 2;
        } else {
            word = std::uint64_t { FoldUnit(name[i]) } | std::uint64_t { FoldUnit(name[i + 1]) } << 16
                | std::uint64_t { FoldUnit(name[i + 2]) } << 32
                | std::uint64_t { FoldUnit(name[i + 3]) } << 48;
        }
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    std::uint64_t word = 0;
    for (unsigned shift = 0; i < name.size(); ++i, shift += 16)
        word |= std::uint64_t { FoldUnit(name[i]) } << shift;
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

} // namespace

std::uint64_t TKeyValues::ProcessSeed()
{
    static const std::uint64_t seed = [] {
        std::uint64_t value = 0;
        try {
            std::random_device device;
            value = (std::uint64_t { device() } << 32) ^ device();
        } catch (const std::exception&) {
            // No source of entropy: the clock and where the process's data lies.
            value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
                ^ reinterpret_cast<std::uintptr_t>(&value);
        }
        return value;
    }();
    return seed;
}

int TKeyValues::Find(std::u16string_view name) const
{
    if (slots_.empty())
        return -1;
    const std::uint64_t entry = slots_[SlotFor(name, FoldedHash(name, seed_))];
    return entry == 0 ? -1 : static_cast<int>(SlotIndex(entry));
}

void* TKeyValues::Allocate(std::size_t bytes)
{
    constexpr std::size_t kAlign = alignof(TByteRange);
    constexpr std::size_t kBlockBytes = std::size_t { 64 } << 10;
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (blocks_.empty() || blockSize_ - blockUsed_ < bytes) {
        // A part larger than a block gets one of its own; the current block stays in use.
        if (bytes > kBlockBytes / 4 && !blocks_.empty()) {
            blocks_.insert(blocks_.end() - 1, std::make_unique_for_overwrite<std::byte[]>(bytes));
            return blocks_[blocks_.size() - 2].get();
        }
        blockSize_ = std::max(kBlockBytes, bytes);
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
        blockUsed_ = 0;
    }
    void* at = blocks_.back().get() + blockUsed_;
    blockUsed_ += bytes;
    return at;
}

void TKeyValues::Merge(const TValue& value)
{
    // At most three slots in four in use: probe runs stay short (each slot keeps part of
    // its name's hash, so a probe past another name rarely looks at the name).
    if ((values_.Size() + 1) * 4 > slots_.size() * 3)
        Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    const std::uint64_t hash = FoldedHash(value.Name, seed_);
    const std::size_t slot = SlotFor(value.Name, hash);
    const auto copy = [this](const auto* data, std::size_t count, std::size_t room) {
        using TUnit = std::remove_cv_t<std::remove_pointer_t<decltype(data)>>;
        auto* to = static_cast<TUnit*>(Allocate(room * sizeof(TUnit)));
        if (count > 0)
            std::memcpy(to, data, count * sizeof(TUnit));
        return to;
    };
    const auto data = [&] {
        return std::string_view(
            copy(value.Data.data(), value.Data.size(), value.Data.size()), value.Data.size());
    };
    if (slots_[slot] == 0) {
        // A new value's lines, name and data take one part of a block, the lines first:
        // they need the strictest alignment.
        const std::size_t lineBytes = std::bit_ceil(value.Lines.size()) * sizeof(TByteRange);
        const std::size_t nameBytes = value.Name.size() * sizeof(char16_t);
        auto* part = static_cast<std::byte*>(Allocate(lineBytes + nameBytes + value.Data.size()));
        auto* lines = reinterpret_cast<TByteRange*>(part);
        auto* name = reinterpret_cast<char16_t*>(part + lineBytes);
        auto* bytes = reinterpret_cast<char*>(part + lineBytes + nameBytes);
        if (!value.Lines.empty())
            std::memcpy(lines, value.Lines.data(), value.Lines.size() * sizeof(TByteRange));
        if (nameBytes > 0)
            std::memcpy(name, value.Name.data(), nameBytes);
        if (!value.Data.empty())
            std::memcpy(bytes, value.Data.data(), value.Data.size());
        slots_[slot] = SlotEntry(values_.Size(), hash);
        TValue& added = values_.Append();
        added.Name = std::u16string_view(name, value.Name.size());
        added.Type = value.Type;
        added.Data = std::string_view(bytes, value.Data.size());
        added.Lines = { lines, value.Lines.size() };
        return;
    }
    TValue& existing = values_[SlotIndex(slots_[slot])];
    existing.Type = value.Type;
    // The new data goes where the old was when it fits, so a name given again and again
    // takes no more room than its longest data.
    if (value.Data.size() <= existing.Data.size()) {
        auto* to = const_cast<char*>(existing.Data.data());
        if (!value.Data.empty())
            std::memmove(to, value.Data.data(), value.Data.size());
        existing.Data = std::string_view(to, value.Data.size());
    } else {
        existing.Data = data();
    }
    const std::size_t had = existing.Lines.size();
    const std::size_t count = had + value.Lines.size();
    // The lines have room for bit_ceil(had) (see Allocate's callers): in place while that
    // holds them, else moved to twice the room.
    auto* lines = const_cast<TByteRange*>(existing.Lines.data());
    if (count > std::bit_ceil(had))
        lines = copy(existing.Lines.data(), had, std::bit_ceil(count));
    if (!value.Lines.empty())
        std::memcpy(lines + had, value.Lines.data(), value.Lines.size() * sizeof(TByteRange));
    existing.Lines = { lines, count };
}

void TKeyValues::Erase(std::size_t index)
{
    values_.Erase(index);
    Rehash(slots_.size(), index);
}

void TKeyValues::Clear()
{
    values_.Clear();
    slots_.clear();
    slotShift_ = 64;
    blocks_.clear();
    blockUsed_ = 0;
    blockSize_ = 0;
}

std::size_t TKeyValues::SlotFor(std::u16string_view name, std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = FirstSlot(hash);; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots_[slot];
        if (entry == 0)
            return slot;
        // The hash's high half sits in the slot: only a likely match looks at the value.
        if ((entry >> 32) == (hash >> 32) && NamesEqual(values_[SlotIndex(entry)].Name, name))
            return slot;
    }
}

void TKeyValues::Rehash(std::size_t slotCount, std::size_t erased)
{
    // An entry keeps the top 32 bits of its name's hash, which tell its place in a table
    // of up to 2^32 slots.
    if (slotCount > std::size_t { 1 } << 32)
        throw std::length_error("too many values in one registry key");
    std::vector<std::uint64_t> old(slotCount, 0);
    old.swap(slots_);
    slotShift_ = 64 - static_cast<unsigned>(std::countr_zero(slotCount));
    const std::size_t mask = slotCount - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0 || SlotIndex(entry) == erased)
            continue;
        std::size_t index = SlotIndex(entry);
        if (erased != std::string_view::npos && index > erased)
            --index;
        std::size_t slot = FirstSlot(entry);
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = SlotEntry(index, entry);
    }
}

} // namespace Hive
