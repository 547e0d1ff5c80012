// SPDX-License-Identifier: MIT
#include "namesearch.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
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

} // namespace

std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view lowerNeedle)
{
    const std::size_t size = lowerNeedle.size();
    if (size == 0)
        return 0;
    if (size > text.size())
        return std::string_view::npos;
    const char* const data = text.data();
    const char* const middle = lowerNeedle.data() + 1;
    const std::size_t last = size - 1;
    const std::size_t middleSize = size > 2 ? size - 2 : 0;
    const std::size_t starts = text.size() - last; // every possible start is below this
    const auto first = static_cast<unsigned char>(lowerNeedle.front());
    const auto final = static_cast<unsigned char>(lowerNeedle.back());
    std::size_t pos = 0;
#if defined(__SSE2__)
    // Sixteen starts at a time: a start is a candidate when the needle's first and last
    // bytes stand at their places. A letter of the needle has 0x20 set, so or-ing 0x20
    // into the text's byte matches exactly the letter and its capital; other needle
    // bytes compare as they are.
    const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(first));
    const __m128i finalWanted = _mm_set1_epi8(static_cast<char>(final));
    const __m128i firstFold = _mm_set1_epi8(IsLowerLetter(first) ? 0x20 : 0);
    const __m128i finalFold = _mm_set1_epi8(IsLowerLetter(final) ? 0x20 : 0);
    for (; pos + 16 <= starts; pos += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i atFinal = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + last));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(atFirst, firstFold), firstWanted),
            _mm_cmpeq_epi8(_mm_or_si128(atFinal, finalFold), finalWanted));
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (EqualFolded(data + pos + bit + 1, middle, middleSize))
                return pos + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; pos < starts; ++pos)
        if (Fold(static_cast<unsigned char>(data[pos])) == first
            && Fold(static_cast<unsigned char>(data[pos + last])) == final
            && EqualFolded(data + pos + 1, middle, middleSize))
            return pos;
    return std::string_view::npos;
}

} // namespace Removal
