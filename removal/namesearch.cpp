// SPDX-License-Identifier: MIT
#include "namesearch.h"

#include "fewthreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZORVIK_WIDE_SEARCH 1
#endif

namespace Removal {

namespace {

unsigned char Fold(unsigned char c)
{
    return static_cast<unsigned>(c - 'A') < 26u ? static_cast<unsigned char>(c | 0x20u) : c;
}

bool EqualFolded(const char* text, const char* lowerNeedle, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (Fold(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(lowerNeedle[i]))
            return false;
    return true;
}

bool IsLowerLetter(unsigned char c)
{
    return static_cast<unsigned>(c - 'a') < 26u;
}

// One search: the needle's first and last bytes, the bytes between, and the text's
// starts. A needle letter has 0x20 set, so or-ing 0x20 into the text's byte matches
// exactly the letter and its capital; other needle bytes compare as they are.
struct TSearch {
    const char* Data;
    std::size_t Starts; // every possible start is below this
    std::size_t Last; // the needle's size - 1
    unsigned char First, Final;
    unsigned char FirstFold, FinalFold; // 0x20 for a letter, else 0
    const char* Middle;
    std::size_t MiddleSize;

    // The first start from pos on whose candidate bits in mask (bit i: start pos + i)
    // holds the whole needle, or npos.
    std::size_t Verify(std::size_t pos, std::uint32_t mask) const
    {
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (EqualFolded(Data + pos + bit + 1, Middle, MiddleSize))
                return pos + bit;
            mask &= mask - 1;
        }
        return std::string_view::npos;
    }
};

#if defined(ZORVIK_WIDE_SEARCH)
// Thirty-two starts at a time; pos is where the search goes on when nothing was found.
__attribute__((target("avx2"))) std::size_t FindWide(const TSearch& s, std::size_t& pos)
{
    const __m256i firstWanted = _mm256_set1_epi8(static_cast<char>(s.First));
    const __m256i finalWanted = _mm256_set1_epi8(static_cast<char>(s.Final));
    const __m256i firstFold = _mm256_set1_epi8(static_cast<char>(s.FirstFold));
    const __m256i finalFold = _mm256_set1_epi8(static_cast<char>(s.FinalFold));
    for (; pos + 32 <= s.Starts; pos += 32) {
        const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.Data + pos));
        const __m256i atFinal = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.Data + pos + s.Last));
        const __m256i hits
            = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(atFirst, firstFold), firstWanted),
                _mm256_cmpeq_epi8(_mm256_or_si256(atFinal, finalFold), finalWanted));
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
        if (mask != 0) {
            const std::size_t found = s.Verify(pos, mask);
            if (found != std::string_view::npos)
                return found;
        }
    }
    return std::string_view::npos;
}

// Sixteen starts at a time (SSE2, which every x86-64 has).
std::size_t FindNarrow(const TSearch& s, std::size_t& pos)
{
    const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(s.First));
    const __m128i finalWanted = _mm_set1_epi8(static_cast<char>(s.Final));
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(s.FirstFold));
    const __m128i finalFold = _mm_set1_epi8(static_cast<char>(s.FinalFold));
    for (; pos + 16 <= s.Starts; pos += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Data + pos));
        const __m128i atFinal = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Data + pos + s.Last));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(atFirst, firstFold), firstWanted),
            _mm_cmpeq_epi8(_mm_or_si128(atFinal, finalFold), finalWanted));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            const std::size_t found = s.Verify(pos, mask);
            if (found != std::string_view::npos)
                return found;
        }
    }
    return std::string_view::npos;
}

bool HasWideSearch()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Eight bytes at a time, for processors without a byte shuffle.
void AppendStrippedLowerByWords(std::string_view text, std::string& out)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = kOnes * 0x80u;
    const std::size_t kept = out.size();
    out.resize(kept + text.size());
    const char* const source = text.data();
    const std::size_t size = text.size();
    char* const begin = out.data();
    char* end = begin + kept;
    std::size_t pos = 0;
    // Eight bytes at a time: lower-cased together, and written at once when none of them
    // goes; otherwise each is written and the end moves on past the ones that stay.
    for (; pos + 8 <= size; pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, source + pos, 8);
        const std::uint64_t low7 = word & (kOnes * 0x7fu);
        const std::uint64_t fromA = low7 + kOnes * (0x80u - 'A');
        const std::uint64_t beyondZ = low7 + kOnes * (0x7fu - 'Z');
        const std::uint64_t upper = (fromA ^ beyondZ) & ~word & kHigh;
        const std::uint64_t lowered = word | (upper >> 2);
        // Non-zero exactly when a byte is below 33.
        const std::uint64_t blanks = (word - kOnes * 33u) & ~word & kHigh;
        if (blanks == 0) {
            std::memcpy(end, &lowered, 8);
            end += 8;
            continue;
        }
        char bytes[8];
        std::memcpy(bytes, &lowered, 8);
        for (int k = 0; k < 8; ++k) {
            *end = bytes[k];
            end += static_cast<unsigned char>(static_cast<unsigned char>(source[pos + k]) > 32);
        }
    }
    for (; pos < size; ++pos) {
        const auto c = static_cast<unsigned char>(source[pos]);
        const auto upper = static_cast<unsigned char>(static_cast<unsigned>(c - 'A') < 26u);
        *end = static_cast<char>(c | static_cast<unsigned char>(upper << 5));
        end += static_cast<unsigned char>(c > 32);
    }
    out.resize(static_cast<std::size_t>(end - begin));
}

#if defined(ZORVIK_WIDE_SEARCH)
// Which bytes of eight stay, by the bit mask of the staying ones: the shuffle that moves
// them to the front.
struct TCompaction {
    alignas(16) unsigned char Shuffle[256][8];
    constexpr TCompaction()
        : Shuffle {}
    {
        for (int mask = 0; mask < 256; ++mask) {
            int to = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (mask & (1 << bit))
                    Shuffle[mask][to++] = static_cast<unsigned char>(bit);
            for (; to < 8; ++to)
                Shuffle[mask][to] = 0x80;
        }
    }
};

constexpr TCompaction kCompaction;

// Sixteen bytes at a time: lower-cased, then the staying ones of each half moved to its
// front by one shuffle and written at once; the end moves on by their count. Each write
// stays within the room of the bytes read so far.
__attribute__((target("ssse3,popcnt"))) char* AppendStrippedLowerWide(
    const char* source, std::size_t size, char* end, std::size_t& pos)
{
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i firstKept = _mm_set1_epi8(33);
    for (; pos + 16 <= size; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + pos));
        // Signed compares: bytes from 0x80 on are below "A" and stay as they are.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
        const __m128i lowered = _mm_or_si128(bytes, _mm_and_si128(upper, caseBit));
        const __m128i kept = _mm_cmpeq_epi8(_mm_max_epu8(bytes, firstKept), bytes);
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(kept));
        if (mask == 0xffffu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(end), lowered);
            end += 16;
            continue;
        }
        const unsigned low = mask & 0xffu;
        const unsigned high = mask >> 8;
        const __m128i lowShuffle
            = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompaction.Shuffle[low]));
        const __m128i highShuffle
            = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompaction.Shuffle[high]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(end), _mm_shuffle_epi8(lowered, lowShuffle));
        end += __builtin_popcount(low);
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(end), _mm_shuffle_epi8(_mm_srli_si128(lowered, 8), highShuffle));
        end += __builtin_popcount(high);
    }
    return end;
}

bool HasShuffle()
{
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return has;
}
#endif

} // namespace

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view lowerNeedle)
{
    const std::size_t size = lowerNeedle.size();
    if (size == 0)
        return 0;
    if (size > text.size())
        return std::string_view::npos;
    TSearch s {};
    s.Data = text.data();
    s.Last = size - 1;
    s.Starts = text.size() - s.Last;
    s.First = static_cast<unsigned char>(lowerNeedle.front());
    s.Final = static_cast<unsigned char>(lowerNeedle.back());
    s.FirstFold = IsLowerLetter(s.First) ? 0x20 : 0;
    s.FinalFold = IsLowerLetter(s.Final) ? 0x20 : 0;
    s.Middle = lowerNeedle.data() + 1;
    s.MiddleSize = size > 2 ? size - 2 : 0;
    std::size_t pos = 0;
#if defined(ZORVIK_WIDE_SEARCH)
    const std::size_t found = HasWideSearch() ? FindWide(s, pos) : std::string_view::npos;
    if (found != std::string_view::npos)
        return found;
    const std::size_t narrow = FindNarrow(s, pos);
    if (narrow != std::string_view::npos)
        return narrow;
#endif
    for (; pos < s.Starts; ++pos)
        if (Fold(static_cast<unsigned char>(s.Data[pos])) == s.First
            && Fold(static_cast<unsigned char>(s.Data[pos + s.Last])) == s.Final
            && EqualFolded(s.Data + pos + 1, s.Middle, s.MiddleSize))
            return pos;
    return std::string_view::npos;
}

void AppendStrippedLower(std::string_view text, std::string& out)
{
#if defined(ZORVIK_WIDE_SEARCH)
    if (HasShuffle() && text.size() >= 16) {
        const std::size_t kept = out.size();
        out.resize(kept + text.size());
        std::size_t pos = 0;
        char* const begin = out.data();
        char* const end = AppendStrippedLowerWide(text.data(), text.size(), begin + kept, pos);
        out.resize(static_cast<std::size_t>(end - begin));
        AppendStrippedLowerByWords(text.substr(pos), out);
        return;
    }
#endif
    AppendStrippedLowerByWords(text, out);
}

namespace {

// Feeds the pieces of a file to the search; a name across two pieces is found too: the
// last bytes of each piece are kept for the start of the next.
class TNameInPieces final {
public:
    explicit TNameInPieces(std::string_view lowerName)
        : name_(lowerName)
    {
    }

    bool Found() const { return found_; }

    // False once the name is found, so that the reading stops there.
    bool Feed(std::string_view piece)
    {
        const std::size_t overlap = name_.size() - 1;
        if (!carry_.empty()) {
            window_.assign(carry_);
            window_.append(piece.substr(0, overlap));
            if (FindIgnoringAsciiCase(window_, name_) != std::string_view::npos)
                return !(found_ = true);
        }
        if (FindIgnoringAsciiCase(piece, name_) != std::string_view::npos)
            return !(found_ = true);
        if (piece.size() >= overlap) {
            carry_.assign(piece.substr(piece.size() - overlap));
        } else {
            carry_.append(piece);
            if (carry_.size() > overlap)
                carry_.erase(0, carry_.size() - overlap);
        }
        return true;
    }

private:
    std::string_view name_; // never empty
    std::string carry_; // the last name_.size() - 1 bytes before the piece
    std::string window_;
    bool found_ = false;
};

} // namespace

bool FileHoldsName(const Platform::TFileSystem& fileSystem, const std::filesystem::path& file,
    std::string_view displayName, std::string_view lowerName, std::string& buffer)
{
    TNameInPieces search(lowerName);
    fileSystem.ReadHostBytes(
        file, displayName, buffer, [&search](std::string_view piece) { return search.Feed(piece); });
    return search.Found();
}

namespace {

// The threads FilesHoldName uses at most, the calling one included.
constexpr unsigned kMaxProbeThreads = 4;
// Fewer files than this a thread are not worth its start.
constexpr std::size_t kFilesPerThread = 64;

} // namespace

TNameProbeResults FilesHoldName(const Platform::TFileSystem& fileSystem,
    std::span<const TNameProbeFile> files, std::string_view lowerName, std::string& buffer)
{
    TNameProbeResults results;
    results.Holds.assign(files.size(), 0);
    results.FailedAt = files.size();

    // The earliest failure so far; a file past it need not be read.
    std::atomic<std::size_t> failedAt { files.size() };
    std::mutex failureMutex;
    std::vector<std::string> helperBuffers(kMaxProbeThreads - 1);
    ForEachOnFewThreads(
        files.size(), kMaxProbeThreads, kFilesPerThread, [&](std::size_t i, std::size_t worker) {
            if (i > failedAt.load(std::memory_order_relaxed))
                return false;
            std::string& pieces = worker == 0 ? buffer : helperBuffers[worker - 1];
            try {
                results.Holds[i]
                    = FileHoldsName(fileSystem, files[i].HostPath, files[i].DisplayName, lowerName, pieces)
                    ? 1
                    : 0;
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (i < results.FailedAt) {
                    results.FailedAt = i;
                    results.Failure = std::current_exception();
                    failedAt.store(i, std::memory_order_relaxed);
                }
            }
            return true;
        });
    return results;
}

} // namespace Removal
