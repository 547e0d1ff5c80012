// SPDX-License-Identifier: MIT
#include "nameset.h"

#include "textutil.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Removal {

namespace {

// Numbers distinct names in the order they first arrive. An insert hashes the name and probes from
// its home slot; on reaching an empty slot it copies the name into a chunk and records it under
// the next number. Lookups take the same probe and change nothing. Slots and name views both point
// into the chunks, so growing the table moves slots but no name bytes.
constexpr std::size_t kChunkSize = 64 * 1024;

std::size_t HashOf(std::string_view name)
{
    return std::hash<std::string_view> {}(name);
}

} // namespace

TNameSet::TNameSet(std::size_t expected)
{
    // Twice the names at most, and no more than a first table of a few MiB for a hint
    // that counts every reference: the table grows when the names come.
    std::size_t capacity = 16;
    // Doubling from 16 keeps the size a power of two, which the probe's mask needs: expected 100
    // gives 256 slots, as 128 * 3 is still below 400.
    while (capacity * 3 < std::min<std::size_t>(expected, std::size_t { 1 } << 16) * 4)
        capacity *= 2;
    slots_.resize(capacity);
}

std::uint32_t TNameSet::IndexAt(const TSlot& slot)
{
    std::uint32_t index = 0;
    // Kept names are packed without padding, so the number may be unaligned and is copied out.
    std::memcpy(&index, slot.Kept, sizeof index);
    return index;
}

std::size_t TNameSet::Find(std::string_view name, std::size_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash);
    // This ends because at least a quarter of the slots stay empty. Names are never removed, so
    // the first empty slot proves the name absent.
    for (std::size_t i = Home(hash);; i = (i + 1) & mask) {
        const TSlot& slot = slots_[i];
        if (!slot.Kept
            || (slot.Hash == tag && slot.Size == name.size()
                && Platform::EqualBytes(slot.Kept + sizeof(std::uint32_t), name.data(), name.size())))
            return i;
    }
}

std::pair<std::size_t, bool> TNameSet::InsertAt(std::string_view name)
{
    return InsertHashed(name, HashOf(name));
}

void TNameSet::InsertAll(const std::string_view* names, std::size_t count, std::uint32_t* numbers)
{
    constexpr std::size_t kBatch = 32;
    std::size_t hashes[kBatch];
    for (std::size_t from = 0; from < count; from += kBatch) {
        const std::size_t n = std::min(kBatch, count - from);
        for (std::size_t i = 0; i < n; ++i) {
            hashes[i] = HashOf(names[from + i]);
            __builtin_prefetch(&slots_[Home(hashes[i])]);
        }
        // The kept bytes of a name that is probably the one in its home slot.
        for (std::size_t i = 0; i < n; ++i) {
            const TSlot& slot = slots_[Home(hashes[i])];
            if (slot.Kept && slot.Hash == static_cast<std::uint32_t>(hashes[i]))
                __builtin_prefetch(slot.Kept);
        }
        // An insert here may grow the table; the hashes still hold and the home slot is worked out
        // again, so only the prefetch is lost.
        for (std::size_t i = 0; i < n; ++i)
            numbers[from + i] = static_cast<std::uint32_t>(InsertHashed(names[from + i], hashes[i]).first);
    }
}

std::pair<std::size_t, bool> TNameSet::InsertHashed(std::string_view name, std::size_t hash)
{
    std::size_t at = Find(name, hash);
    if (slots_[at].Kept)
        return { IndexAt(slots_[at]), false };
    // At most three quarters full: linear probing stays short.
    if ((count_ + 1) * 4 > slots_.size() * 3) {
        // With 16 slots the 13th name gets here (52 > 48). Growing moves the slots, so the
        // position found before no longer holds.
        Grow();
        at = Find(name, hash);
    }
    const char* kept = Keep(name, static_cast<std::uint32_t>(count_));
    slots_[at] = { kept, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(hash) };
    names_.emplace_back(kept + sizeof(std::uint32_t), name.size());
    return { count_++, true };
}

const char* TNameSet::Keep(std::string_view name, std::uint32_t index)
{
    const std::size_t size = sizeof index + name.size();
    if (size > kChunkSize) {
        chunks_.push_back(std::make_unique<char[]>(size));
        std::memcpy(chunks_.back().get(), &index, sizeof index);
        std::memcpy(chunks_.back().get() + sizeof index, name.data(), name.size());
        // Taken before the swap, which exchanges the owning pointers and leaves the bytes in
        // place.
        const char* kept = chunks_.back().get();
        // The chunk being filled stays the last one.
        if (chunks_.size() > 1)
            std::swap(chunks_[chunks_.size() - 1], chunks_[chunks_.size() - 2]);
        return kept;
    }
    // The old chunk's remaining bytes stay unused. chunkLeft_ starts at 0, so the first name to
    // reach this makes a chunk.
    if (chunkLeft_ < size) {
        chunks_.push_back(std::make_unique<char[]>(kChunkSize));
        chunkLeft_ = kChunkSize;
    }
    char* kept = chunks_.back().get() + (kChunkSize - chunkLeft_);
    std::memcpy(kept, &index, sizeof index);
    std::memcpy(kept + sizeof index, name.data(), name.size());
    chunkLeft_ -= size;
    return kept;
}

std::size_t TNameSet::IndexOf(std::string_view name) const
{
    const TSlot& slot = slots_[Find(name, HashOf(name))];
    return slot.Kept ? IndexAt(slot) : kNone;
}

void TNameSet::Grow()
{
    std::vector<TSlot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (!slot.Kept)
            continue;
        // The hash's high half is not kept: the name is hashed again.
        const std::size_t hash = HashOf(std::string_view(slot.Kept + sizeof(std::uint32_t), slot.Size));
        // Must match Home, or Find would start elsewhere and miss the name.
        std::size_t i = (hash >> 32 ^ hash) & mask;
        // The old table's names are distinct, so any empty slot will do without comparing bytes.
        while (slots_[i].Kept)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace Removal
