// SPDX-License-Identifier: MIT
#include "keyvalues.h"

#include "hivecase.h"
#include "hivelines.h"
#include "hivetext.h"
#include "valuelines.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <exception>
#include <limits>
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
    // The length goes in because the last word is padded with zeros: without it, a name and the
    // same name with a NUL unit after it could hash alike.
    std::uint64_t hash = ((name.size() + 1) ^ seed) * kMultiplier;
    std::size_t i = 0;
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    for (; i + 4 <= name.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        // Both branches must build the same folded word, first unit in the lowest lane, hence the
        // test for byte order. The mask is zero only when all four units are below 0x80.
        if ((word & (kLanes * 0xFF80u)) == 0 && std::endian::native == std::endian::little) {
            // Four ASCII units: 'A'..'Z' lowered together (bit 7 of a lane marks one).
            const std::uint64_t upper
                = (word + kLanes * (0x80u - 'A')) & ~(word + kLanes * (0x7Fu - 'Z')) & (kLanes * 0x80u);
            // Bit 7 moved down by two is 0x20, the difference between the cases: 'A' is 0x41, plus
            // 0x3F is 0x80, so it is marked and becomes 0x61. '[' reaches 0x80 in the second sum
            // too and is left alone. No sum exceeds 0xBE, so lanes do not carry into each other.
            word |= upper >> 2;
        } else {
            word = std::uint64_t { FoldUnit(name[i]) } | std::uint64_t { FoldUnit(name[i + 1]) } << 16
                | std::uint64_t { FoldUnit(name[i + 2]) } << 32
                | std::uint64_t { FoldUnit(name[i + 3]) } << 48;
        }
        hash = (hash ^ word) * kMultiplier;
        // A multiplication carries only upwards, so the high half is brought down to let it affect
        // the low bits as well.
        hash ^= hash >> 32;
    }
    // The one to three units left over, or a zero word when there are none.
    std::uint64_t word = 0;
    for (unsigned shift = 0; i < name.size(); ++i, shift += 16)
        word |= std::uint64_t { FoldUnit(name[i]) } << shift;
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

} // namespace

std::uint64_t TKeyValues::ProcessSeed()
{
    // The initializer of a local static runs once, even if several threads arrive together, so
    // tables that take this seed agree on it.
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

namespace {

// The value line's name from lines (a value's own lines, its name line first).
void DecodeName(std::string_view lines, std::u16string& out)
{
    const TLine line = LineAt(lines, 0);
    const std::string_view s = Content(lines, line);
    const std::size_t p = SkipSpaces(s, 0);
    // A name that does not open with a quote, as with "@", stays empty, so a string reused from
    // the value before must be cleared here.
    out.clear();
    if (At(s, p) == '"')
        DecodeRun(s, p + 1, '"', out);
}

} // namespace

void TKeyValues::KeepOnly(std::function<bool(std::u16string_view)> wanted, std::u16string_view plain)
{
    wanted_ = std::move(wanted);
    // Tested after the move, on the filter now in place: an empty function removes the filter and
    // the plain shortcut with it.
    hasPlain_ = wanted_ && !plain.empty();
    plainFolded_.clear();
    for (const char16_t unit : plain)
        plainFolded_.push_back(FoldUnit(unit));
}

bool TKeyValues::WantsPlain(std::string_view bytes) const
{
    // Bytes and units can be compared by count because a plain name is ASCII, one byte to a unit.
    // Without a plain name the folded one is empty and would match an empty name, so HasPlain has
    // to be asked first.
    if (bytes.size() != plainFolded_.size())
        return false;
    // From the end: the names of a catalogue share their beginnings more than their ends.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (FoldUnit(static_cast<unsigned char>(bytes[i])) != plainFolded_[i])
            return false;
    }
    return true;
}

std::uint64_t TKeyValues::FileOffset(std::uint64_t at) const
{
    // Chunks are in order of Begin and the first begins at 0, so the one before the first that
    // starts beyond the offset holds it. With chunks at 0 (file 100) and 50 (file 900), offset 60
    // is file offset 910. The offset must come from a record, as an empty table has no chunk to
    // step back to.
    const std::span<const TChunk> chunks = chunks_.View();
    const auto after = std::upper_bound(chunks.begin(), chunks.end(), at,
        [](std::uint64_t offset, const TChunk& chunk) { return offset < chunk.Begin; });
    const TChunk& chunk = *(after - 1);
    return chunk.FileBegin + (at - chunk.Begin);
}

void TKeyValues::Parse(const TRecord& record, TParsedValue& out) const
{
    const std::string_view lines = LinesOfRecord(record);
    const TLine line = LineAt(lines, 0);
    ParseValueAt(lines, line, SkipSpaces(Content(lines, line), 0), out);
    // The lines parsed are a copy, so their place in the file is worked out from the record.
    const std::uint64_t begin = FileOffset(record.Begin);
    out.Lines = { static_cast<std::size_t>(begin), static_cast<std::size_t>(begin + lines.size()) };
}

const TKeyValues::TRepeat* TKeyValues::RepeatOf(std::size_t index) const
{
    // Relies on repeats_ being sorted by Index, which Seal and Erase maintain. The pointer holds
    // only until repeats_ changes.
    const auto at = std::lower_bound(repeats_.begin(), repeats_.end(), index,
        [](const TRepeat& repeat, std::size_t i) { return repeat.Index < i; });
    return at != repeats_.end() && at->Index == index ? &*at : nullptr;
}

void TKeyValues::Decode(std::size_t index, TParsedValue& out) const
{
    const TRecord& record = records_[index];
    // The flag in the record spares the search for values given once.
    const TRepeat* repeat = (record.Size & kRepeated) ? RepeatOf(index) : nullptr;
    if (!repeat) {
        Parse(record, out);
        return;
    }
    // The first occurrence's name, the last one's data.
    std::u16string name;
    // The last occurrence may spell the name in another case, so the first one's is decoded apart
    // and put back after Parse has filled out.
    DecodeName(LinesOfRecord(record), name);
    Parse(repeat->Last, out);
    out.Name = std::move(name);
    out.Lines = repeat->Lines.front();
}

TValue TKeyValues::At(std::size_t index) const
{
    TParsedValue parsed;
    Decode(index, parsed);
    return TValue { std::move(parsed.Name), parsed.Type, std::string(parsed.Bytes), LinesOf(index) };
}

void TKeyValues::NameOf(std::size_t index, std::u16string& out) const
{
    DecodeName(LinesOfRecord(records_[index]), out);
}

std::vector<TByteRange> TKeyValues::LinesOf(std::size_t index) const
{
    const TRecord& record = records_[index];
    if (record.Size & kRepeated) {
        if (const TRepeat* repeat = RepeatOf(index))
            return repeat->Lines;
    }
    const std::uint64_t begin = FileOffset(record.Begin);
    return { TByteRange {
        static_cast<std::size_t>(begin), static_cast<std::size_t>(begin + (record.Size & ~kRepeated)) } };
}

int TKeyValues::Find(std::u16string_view name) const
{
    std::u16string candidate;
    // Before Seal the index is unsorted, so each name is decoded in turn. A name given twice is
    // found at its first occurrence, not yet merged with the later one.
    if (!sealed_) {
        for (std::size_t i = 0; i < records_.Size(); ++i) {
            NameOf(i, candidate);
            if (NamesEqual(candidate, name))
                return static_cast<int>(i);
        }
        return -1;
    }
    // The hash's high half followed by zeros is the lowest entry such a hash can have, so the
    // search lands at the start of its run. Different names can share that half, so each
    // candidate's name is still compared.
    const std::uint64_t high = FoldedHash(name, seed_) >> 32;
    const std::span<const std::uint64_t> index = index_.View();
    for (auto at = std::lower_bound(index.begin(), index.end(), high << 32);
         at != index.end() && (*at >> 32) == high; ++at) {
        NameOf(EntryIndex(*at), candidate);
        if (NamesEqual(candidate, name))
            return static_cast<int>(EntryIndex(*at));
    }
    return -1;
}

void TKeyValues::Add(std::string_view lines, std::size_t fileBegin, std::u16string_view name)
{
    // Indexes take 32 bits of an entry, and the highest 32-bit number is left free because Seal
    // uses it to mark a value that goes.
    if (records_.Size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many values in one registry key");
    // Lines that continue the last ones in the file share their chunk: 100 to 140 and then 140 to
    // 170 make one, and lines at 900 begin another.
    if (chunks_.Size() == 0 || fileBegin != chunkFileEnd_) {
        TChunk& chunk = chunks_.Append();
        chunk.Begin = lines_.Size();
        chunk.FileBegin = fileBegin;
    }
    // The size read here is the new record's index, so this has to come before the record is
    // appended.
    index_.Append() = Entry(FoldedHash(name, seed_), records_.Size());
    TRecord& record = records_.Append();
    record.Begin = lines_.Size();
    record.Size = lines.size();
    // The lines must not point into this table: growing the block can move it before they are
    // copied.
    lines_.AppendRange(lines.data(), lines.size());
    chunkFileEnd_ = fileBegin + lines.size();
    sealed_ = false;
}

void TKeyValues::Seal()
{
    if (sealed_)
        return;
    sealed_ = true;
    std::uint64_t* const index = index_.Data();
    const std::size_t count = index_.Size();
    // Entries with the same hash half sort by index, so the first occurrence of a name is met
    // before the later ones.
    std::sort(index, index + count);
    // Each name given again, by the index of its first occurrence. Equal names hash alike,
    // so they stand in one run of equal high halves, in file order; names of a run that
    // differ are rare, the seed being the table's.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> again; // (occurrence, first)
    std::vector<std::pair<std::uint32_t, std::u16string>> firsts;
    std::u16string name;
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && (index[j] >> 32) == (index[i] >> 32))
            ++j;
        // A hash half that occurs once cannot belong to a repeated name, so no name is decoded for
        // it.
        if (j - i > 1) {
            firsts.clear();
            for (std::size_t k = i; k < j; ++k) {
                const auto at = static_cast<std::uint32_t>(EntryIndex(index[k]));
                NameOf(at, name);
                const auto first = std::find_if(firsts.begin(), firsts.end(),
                    [&](const auto& known) { return NamesEqual(known.second, name); });
                if (first == firsts.end())
                    firsts.emplace_back(at, name);
                else
                    again.emplace_back(at, first->first);
            }
        }
        i = j;
    }
    if (again.empty())
        return;
    // The pairs were found in hash order. In order of occurrence, the last assignment to Last is
    // the file's last value, Lines grows in file order, and the pass below can walk again
    // alongside the records.
    std::sort(again.begin(), again.end());
    // The first occurrences take the later ones' lines and data...
    for (const auto& [occurrence, first] : again) {
        auto at = std::lower_bound(repeats_.begin(), repeats_.end(), std::size_t { first },
            [](const TRepeat& repeat, std::size_t i) { return repeat.Index < i; });
        // A value merged in an earlier round already has its entry, which is then extended. For a
        // new one the lines are fetched before the flag is set.
        if (at == repeats_.end() || at->Index != first) {
            TRepeat repeat;
            repeat.Index = first;
            repeat.Lines = LinesOf(first);
            at = repeats_.insert(at, std::move(repeat));
            records_[first].Size |= kRepeated;
        }
        at->Last = records_[occurrence];
        const std::vector<TByteRange> lines = LinesOf(occurrence);
        at->Lines.insert(at->Lines.end(), lines.begin(), lines.end());
    }
    // ...and go, the values after them moving down.
    std::vector<std::uint32_t> newIndex(records_.Size());
    std::size_t kept = 0;
    std::size_t next = 0; // in again, sorted by occurrence
    // For the names A, a, b, again holds (1, 0) and newIndex becomes 0, the marker, 1. The dropped
    // records' bytes stay in lines_, where Last still points.
    for (std::size_t i = 0; i < records_.Size(); ++i) {
        if (next < again.size() && again[next].first == i) {
            ++next;
            newIndex[i] = std::numeric_limits<std::uint32_t>::max();
            continue;
        }
        newIndex[i] = static_cast<std::uint32_t>(kept);
        // kept never passes i, so no record is overwritten before it is read.
        records_[kept++] = records_[i];
    }
    records_.Resize(kept);
    // A first occurrence is never itself dropped, so its new index is a real one, and the order of
    // repeats_ does not change.
    for (TRepeat& repeat : repeats_)
        repeat.Index = newIndex[repeat.Index];
    std::size_t entries = 0;
    // Entries keep their hash half and the surviving indexes keep their order, so the index
    // remains sorted without another sort.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t to = newIndex[EntryIndex(index[i])];
        if (to != std::numeric_limits<std::uint32_t>::max())
            index[entries++] = Entry(index[i], to);
    }
    index_.Resize(entries);
}

void TKeyValues::DropFrom(std::size_t index)
{
    // A value given more than once reads its data from a later occurrence's lines.
    if (!repeats_.empty() || index >= records_.Size())
        return;
    // Below a megabyte nothing happens, so reading values from the end does not reallocate at
    // every step.
    constexpr std::size_t kStep = std::size_t { 1 } << 20;
    const auto begin = static_cast<std::size_t>(records_[index].Begin);
    // Records stand in the order of their lines, so everything from begin on belongs to this value
    // and later ones. The bytes can go while the records and index entries remain, hence the rule
    // that those values are read no more.
    if (lines_.Size() - begin >= kStep)
        lines_.ShrinkTo(begin);
    if ((records_.Size() - index) * sizeof(TRecord) >= kStep)
        records_.ShrinkTo(index);
}

void TKeyValues::CopyFrom(const TKeyValues& other)
{
    // The copied index entries were hashed with this seed; under another one Find would look in
    // the wrong place.
    seed_ = other.seed_;
    lines_.CopyFrom(other.lines_);
    records_.CopyFrom(other.records_);
    chunks_.CopyFrom(other.chunks_);
    chunkFileEnd_ = other.chunkFileEnd_;
    index_.CopyFrom(other.index_);
    sealed_ = other.sealed_;
    repeats_ = other.repeats_;
}

void TKeyValues::Erase(std::size_t index)
{
    // The index must be below Size(). The value's bytes stay in lines_, so the other records and
    // the chunks need no change.
    records_.Erase(index);
    auto repeat = std::lower_bound(
        repeats_.begin(), repeats_.end(), index, [](const TRepeat& r, std::size_t i) { return r.Index < i; });
    if (repeat != repeats_.end() && repeat->Index == index)
        repeat = repeats_.erase(repeat);
    // Entries behind the erased value follow their records down by one.
    for (; repeat != repeats_.end(); ++repeat)
        --repeat->Index;
    std::size_t entries = 0;
    for (std::size_t i = 0; i < index_.Size(); ++i) {
        const std::size_t at = EntryIndex(index_[i]);
        // Taking one from an entry changes only its low half, since an index above the erased one
        // is at least 1. The order is kept, so a sealed table stays sealed: erasing 1 of three
        // turns entry 2 into 1.
        if (at != index)
            index_[entries++] = at > index ? index_[i] - 1 : index_[i];
    }
    index_.Resize(entries);
}

void TKeyValues::Clear()
{
    lines_.Release();
    records_.Release();
    chunks_.Release();
    index_.Release();
    chunkFileEnd_ = 0;
    // An empty index counts as sorted. The seed and the filter survive, so the table can be filled
    // again under the same filter.
    sealed_ = true;
    repeats_.clear();
}

} // namespace Hive
