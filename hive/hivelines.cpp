// SPDX-License-Identifier: MIT
#include "hivelines.h"

#include "hivecase.h"
#include "hivetext.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Hive {

namespace {

// The first ']', '\n' or NUL at or after p; npos when there is none. Sixteen bytes at a
// time: what it looks for is mostly a section line's end, a few dozen bytes on.
std::size_t FindBracketOrNewline(std::string_view s, std::size_t p)
{
#if defined(__x86_64__)
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    for (; p + 16 <= s.size(); p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + p));
        const __m128i hit
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, bracket), _mm_cmpeq_epi8(bytes, newline)),
                _mm_cmpeq_epi8(bytes, zero));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (hits != 0)
            return p + static_cast<std::size_t>(__builtin_ctz(hits));
    }
#endif
    for (; p < s.size(); ++p) {
        if (s[p] == ']' || s[p] == '\n' || s[p] == '\0')
            return p;
    }
    return std::string_view::npos;
}

// Of a block of up to 64 bytes at s[q] with '[' bytes open and NUL bytes nul (bit i for
// s[q + i]): the first '[' that begins a line after blanks only, or the first NUL,
// whichever comes first; npos when there is neither.
[[gnu::always_inline]] inline std::size_t SectionStartOrNulIn(
    std::string_view s, std::size_t from, std::size_t q, std::uint64_t open, std::uint64_t nul)
{
    const std::uint64_t beforeNul = nul != 0 ? (nul & (~nul + 1)) - 1 : ~std::uint64_t { 0 };
    for (std::uint64_t bits = open & beforeNul; bits != 0; bits &= bits - 1) {
        const std::size_t at = q + static_cast<std::size_t>(std::countr_zero(bits));
        if (AtLineStart(s, from, at))
            return at;
    }
    return nul != 0 ? q + static_cast<std::size_t>(std::countr_zero(nul)) : std::string_view::npos;
}

} // namespace

std::size_t FindSectionEnd(std::string_view s, std::size_t p)
{
    const std::size_t from = p;
    for (;;) {
        p = FindBracketOrNewline(s, p);
        if (p == std::string_view::npos || s[p] != ']')
            return std::string_view::npos;
        std::size_t run = 0;
        while (p - run > from && s[p - run - 1] == '\\')
            ++run;
        if (run % 2 == 0)
            return p;
        ++p;
    }
}

bool CanonicalPath(std::u16string_view path, std::u16string& out)
{
    out.clear();
    if (!path.empty() && path.front() == u'\\')
        return false;
    for (const char16_t unit : path) {
        if (unit == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out += FoldUnit(unit);
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return true;
}

THeader ReadHeader(std::string_view s, std::size_t p, const std::u16string& target)
{
    THeader header;
    std::size_t matched = 0;
    bool separator = false;
    bool empty = true;
    bool decided = false;
    char16_t units[2];
    while (!decided && At(s, p) && At(s, p) != ']') {
        const int n = DecodeUnitQuick(s, p, units);
        if (n < 0)
            return header;
        for (int k = 0; k < n && !decided; ++k) {
            const char16_t unit = units[k];
            if (unit == u'\\') {
                if (empty)
                    return header; // Wine refuses a path that starts with '\'
                separator = true;
                continue;
            }
            empty = false;
            if (separator) {
                separator = false;
                if (matched == target.size()) {
                    header.Match = TPathMatch::Parent;
                    decided = true;
                    break;
                }
                if (target[matched] != u'\\') {
                    decided = true;
                    break;
                }
                ++matched;
            }
            if (matched < target.size() && FoldUnit(unit) == target[matched]) {
                ++matched;
            } else if (target.empty()) {
                header.Match = TPathMatch::Parent;
                decided = true;
            } else {
                decided = true;
            }
        }
    }
    if (decided) {
        if (FindSectionEnd(s, p) == std::string_view::npos)
            return {};
    } else {
        if (!At(s, p))
            return header;
        if (matched == target.size())
            header.Match = TPathMatch::Exact;
    }
    header.Valid = true;
    return header;
}

std::size_t FindSectionStartOrNul(std::string_view s, std::size_t p, std::size_t q)
{
#if defined(__x86_64__)
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i zero = _mm_setzero_si128();
    for (; q + 16 <= s.size(); q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + q));
        const auto open = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket)));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        if ((open | nul) == 0)
            continue;
        if (const std::size_t found = SectionStartOrNulIn(s, p, q, open, nul);
            found != std::string_view::npos)
            return found;
    }
#endif
    for (; q < s.size(); ++q) {
        if (s[q] == '\0' || (s[q] == '[' && AtLineStart(s, p, q)))
            return q;
    }
    return std::string_view::npos;
}

} // namespace Hive
