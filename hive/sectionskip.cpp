// SPDX-License-Identifier: MIT
#include "sectionskip.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Hive {

namespace {

#if defined(__x86_64__)
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::uint64_t Bits64(__m256i low, __m256i high)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low)))
        | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

#endif

} // namespace

#if defined(__x86_64__)
__attribute__((target("avx2"))) TPlainTarget::TVerdict TPlainTarget::JudgeWide(const char* path) const
{
    if (!usable_)
        return TVerdict::May;
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(path));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + 26)),
        _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - 'A'))));
    const __m256i lowered = _mm256_or_si256(bytes, _mm256_and_si256(upper, _mm256_set1_epi8(0x20)));
    const __m256i form = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes_.data()));
    const auto differ = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lowered, form)));
    if (differ == 0)
        return TVerdict::Unsure;
    const auto k = static_cast<std::size_t>(std::countr_zero(differ));
    if (k >= size_ || PairEnd(k) || kUndecided[static_cast<unsigned char>(path[k])])
        return TVerdict::May;
    return TVerdict::Other;
}
#endif

std::size_t TPlainTarget::SkipOtherKey(std::string_view file, std::size_t at) const
{
    if (!usable_)
        return std::string_view::npos;
    const std::size_t begin = at + 1;
    std::size_t k = 0;
#if defined(__x86_64__)
    // Sixteen bytes at a time: 'A'..'Z' lowered, compared with the form (kept with
    // room past its end, which only the count below looks at).
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i upperLimit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    while (k < size_ && begin + k + 16 <= file.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(file.data() + begin + k));
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), upperLimit);
        const __m128i lowered = _mm_or_si128(bytes, _mm_and_si128(upper, caseBit));
        const __m128i form = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_.data() + k));
        const auto differ = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(lowered, form)) & 0xFFFF);
        if (differ != 0) {
            k += static_cast<std::size_t>(__builtin_ctz(differ));
            break;
        }
        k += 16;
    }
    k = std::min(k, size_);
    const bool compared = k < size_ && begin + k + 16 <= file.size();
#else
    const bool compared = false;
#endif
    while (!compared && k < size_ && begin + k < file.size()) {
        auto c = static_cast<unsigned char>(file[begin + k]);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c != static_cast<unsigned char>(bytes_[k]))
            break;
        ++k;
    }
    if (k == size_ || begin + k >= file.size())
        return std::string_view::npos;
    const auto c = static_cast<unsigned char>(file[begin + k]);
    // Past a separator's first byte, the bytes are an escape; a '\\', a non-ASCII byte
    // (it may decode to a unit that folds to the form's) or the path's end may still
    // name the target.
    if (PairEnd(k) || kUndecided[c])
        return std::string_view::npos;
    // The plain character c differs from the target's unit: decoded, the path goes
    // another way from here. It is a key when a ']' ends it on this line.
    const std::size_t end = FindSectionEnd(file, begin + k + 1);
    return end == std::string_view::npos ? end : end + 1;
}

namespace {

// For the section line whose '[' is file[at]: where the walk goes on past it when it
// surely names none of the targets (and Wine takes it as a key); npos when it may name one.
std::size_t PastOtherKey(std::span<const TTarget> targets, std::string_view file, std::size_t at)
{
    std::size_t next = 0;
    for (const TTarget& target : targets) {
        if (!target.Compared())
            continue;
        const std::size_t past = target.Plain.SkipOtherKey(file, at);
        if (past == std::string_view::npos)
            return past;
        next = std::max(next, past);
    }
    return next == 0 ? std::string_view::npos : next;
}

#if defined(__x86_64__)
// The bytes that are ']', '\n' or NUL.
__attribute__((target("avx2"))) __m256i PathEnds(__m256i bytes)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(']')),
                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))),
        _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
}

// The bytes up to ' ' (blanks, '\n' and other control characters).
__attribute__((target("avx2"))) __m256i UpToSpace(__m256i bytes)
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(' ')), bytes);
}

// PastOtherKey for the section line whose '[' is s[at], with 33 bytes readable from there:
// told from the path's first 32 bytes and the line's first ']' when those suffice (every
// target's form is left within them and no '\' stands before the ']'), else by
// PastOtherKey itself.
__attribute__((target("avx2"))) std::size_t PastOtherKeyWide(
    std::span<const TTarget> targets, std::string_view s, std::size_t at)
{
    const std::size_t begin = at + 1;
    bool judged = false;
    for (const TTarget& target : targets) {
        if (!target.Compared())
            continue;
        switch (target.Plain.JudgeWide(s.data() + begin)) {
        case TPlainTarget::TVerdict::Other:
            judged = true;
            break;
        case TPlainTarget::TVerdict::May:
            return std::string_view::npos;
        case TPlainTarget::TVerdict::Unsure:
            return PastOtherKey(targets, s, at);
        }
    }
    if (!judged)
        return std::string_view::npos;
    // No form holds a ']', '\n' or NUL, nor does the byte where the path leaves it: the
    // first of them in the path is where SkipOtherKey's search ends for every target.
    for (std::size_t p = begin; p + 32 <= s.size(); p += 32) {
        const auto ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            PathEnds(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + p)))));
        if (ends == 0)
            continue;
        const std::size_t end = p + static_cast<std::size_t>(std::countr_zero(ends));
        if (s[end] != ']')
            return std::string_view::npos;
        if (s[end - 1] == '\\')
            return PastOtherKey(targets, s, at);
        return end + 1;
    }
    return PastOtherKey(targets, s, at);
}

// PassOtherKeys' walk where the processor has AVX2, 64 bytes at a time while they last: a
// block without a '[' or NUL costs a test, a '[' within a line a few bit operations. npos
// with from and q left where the walk stands (the line-start bound, the first byte not
// looked at).
__attribute__((target("avx2"))) std::size_t PassOtherKeysWide(
    std::span<const TTarget> targets, std::string_view s, std::size_t& from, std::size_t& q)
{
    const __m256i bracket = _mm256_set1_epi8('[');
    const __m256i zero = _mm256_setzero_si256();
    const __m256i newline = _mm256_set1_epi8('\n');
    std::size_t bound = from;
    std::size_t at = q;
    while (at + 64 <= s.size()) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.data() + at + 32));
        const __m256i openA = _mm256_cmpeq_epi8(a, bracket);
        const __m256i openB = _mm256_cmpeq_epi8(b, bracket);
        const __m256i nulA = _mm256_cmpeq_epi8(a, zero);
        const __m256i nulB = _mm256_cmpeq_epi8(b, zero);
        const __m256i hits = _mm256_or_si256(_mm256_or_si256(openA, openB), _mm256_or_si256(nulA, nulB));
        if (_mm256_testz_si256(hits, hits)) {
            at += 64;
            continue;
        }
        // A '[' right after a '\n' (or at the view's start) begins a line; one after another
        // byte up to ' ' may, after blanks (AtLineStart tells); one after any other byte
        // does not.
        const std::uint64_t nul = Bits64(nulA, nulB);
        const auto before = static_cast<unsigned char>(at == 0 ? '\n' : s[at - 1]);
        const std::uint64_t afterNewline
            = Bits64(_mm256_cmpeq_epi8(a, newline), _mm256_cmpeq_epi8(b, newline)) << 1
            | std::uint64_t { before == '\n' };
        const std::uint64_t afterLow
            = Bits64(UpToSpace(a), UpToSpace(b)) << 1 | std::uint64_t { before <= ' ' };
        const std::uint64_t beforeNul = nul != 0 ? (nul & (~nul + 1)) - 1 : ~std::uint64_t { 0 };
        std::size_t found = std::string_view::npos;
        for (std::uint64_t bits = Bits64(openA, openB) & afterLow & beforeNul; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            const std::size_t open = at + static_cast<std::size_t>(bit);
            if ((afterNewline >> bit & 1) != 0 || AtLineStart(s, bound, open)) {
                found = open;
                break;
            }
        }
        if (found == std::string_view::npos) {
            if (nul != 0)
                return at + static_cast<std::size_t>(std::countr_zero(nul));
            at += 64;
            continue;
        }
        const std::size_t next
            = found + 33 <= s.size() ? PastOtherKeyWide(targets, s, found) : PastOtherKey(targets, s, found);
        if (next == std::string_view::npos)
            return found;
        bound = at = next;
    }
    from = bound;
    q = at;
    return std::string_view::npos;
}
#endif

} // namespace

std::size_t PassOtherKeys(std::span<const TTarget> targets, std::string_view file, std::size_t pos)
{
    std::size_t from = pos;
    std::size_t q = pos;
#if defined(__x86_64__)
    if (HasAvx2()) {
        if (const std::size_t found = PassOtherKeysWide(targets, file, from, q);
            found != std::string_view::npos)
            return found;
    }
#endif
    for (;;) {
        const std::size_t at = FindSectionStartOrNul(file, from, q);
        if (at == std::string_view::npos || file[at] == '\0')
            return at;
        const std::size_t next = PastOtherKey(targets, file, at);
        if (next == std::string_view::npos)
            return at;
        from = q = next;
    }
}

} // namespace Hive
