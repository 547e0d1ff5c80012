// SPDX-License-Identifier: MIT
#include "hivetext.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Hive {

// Turns quoted hive text and raw UTF-16LE value data into UTF-16 strings. DecodeRun does the bulk
// of it: it copies stretches of plain ASCII through a fixed buffer and hands what is not plain to
// DecodeUnitQuick, which falls back on DecodeUnit for the rarer escapes and for UTF-8. The offset
// p is shared by these steps, and each leaves it on the first byte not yet used. DecodeString
// wraps DecodeRun's npos in an optional, while StringData works alone on data that is already
// binary.
int DecodeUnit(std::string_view text, std::size_t& p, char16_t units[2])
{
    // Indexed by the lead byte minus 0xC0: the number of continuation bytes that follow it, which
    // also picks the row of the two tables below.
    static constexpr unsigned char kUtf8Length[64] = {
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        1, // C0..DF
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, // E0..EF
        3, 3, 3, 3, 3, 3, 3, 3, // F0..F7
        0, 0, 0, 0, 0, 0, 0, 0, // F8..FF: never valid
    };
    static constexpr unsigned char kUtf8Mask[4] = { 0x7F, 0x1F, 0x0F, 0x07 };
    static constexpr char32_t kUtf8MinValue[4] = { 0, 0x80, 0x800, 0x10000 };

    if (At(text, p) == '\\') {
        ++p;
        const unsigned char e = At(text, p);
        if (!e)
            return -1;
        // Zero means that no letter matched, which works because none of the control characters
        // above is zero.
        char16_t control = 0;
        switch (e) {
        case 'a':
            control = u'\a';
            break;
        case 'b':
            control = u'\b';
            break;
        case 'e':
            control = 0x1B;
            break;
        case 'f':
            control = u'\f';
            break;
        case 'n':
            control = u'\n';
            break;
        case 'r':
            control = u'\r';
            break;
        case 't':
            control = u'\t';
            break;
        case 'v':
            control = u'\v';
            break;
        default:
            break;
        }
        if (control) {
            units[0] = control;
            ++p;
            return 1;
        }
        if (e == 'x') {
            ++p;
            // Without a hex digit the x stands for itself: \xg gives "xg".
            if (!IsXDigit(At(text, p))) {
                units[0] = u'x';
                return 1;
            }
            unsigned unit = 0;
            // Four digits fill a unit exactly, so a fifth is ordinary text: \x00412 gives 'A' and
            // then '2'.
            for (int digits = 0; digits < 4 && IsXDigit(At(text, p)); ++digits, ++p)
                unit = unit * 16 + HexValue(At(text, p));
            units[0] = static_cast<char16_t>(unit);
            return 1;
        }
        if (e >= '0' && e <= '7') {
            unsigned unit = 0;
            // Three octal digits reach at most 0777, or 511, so the unit cannot overflow. An 8 or
            // 9 ends the number: \18 is unit 1 and then '8'.
            for (int digits = 0; digits < 3 && At(text, p) >= '0' && At(text, p) <= '7'; ++digits, ++p)
                unit = unit * 8 + (At(text, p) - '0');
            units[0] = static_cast<char16_t>(unit);
            return 1;
        }
        // Any other escaped character stands for itself.
    }
    // The byte is used up before it is judged, so a caller's loop moves on even when no unit comes
    // out.
    const unsigned char ch = At(text, p++);
    if (ch < 0x80) {
        units[0] = ch;
        return 1;
    }
    if (ch < 0xC0)
        return 0; // a stray continuation byte is dropped, as Wine does
    const unsigned length = kUtf8Length[ch - 0xC0];
    if (length == 0)
        return 0;
    char32_t cp = ch & kUtf8Mask[length];
    for (unsigned k = 0; k < length; ++k) {
        const unsigned char next = At(text, p) ^ 0x80;
        // The byte that breaks the sequence is not consumed: it may be a quote or the start of the
        // next character, and the next call reads it afresh.
        if (next >= 0x40)
            return 0;
        cp = (cp << 6) | next;
        ++p;
    }
    // Refuses overlong forms, such as C0 80 for zero, and values UTF-16 cannot express.
    if (cp < kUtf8MinValue[length] || cp > 0x10FFFF)
        return 0;
    if (cp <= 0xFFFF) {
        units[0] = static_cast<char16_t>(cp);
        return 1;
    }
    // A surrogate pair: F0 9F 98 80 is 0x1F600, less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    cp -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 | (cp >> 10));
    units[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    return 2;
}

namespace {

// Kept out of line: inlined, the copy of a count the compiler knows to be small becomes a
// rep movs, which takes longer to start than to copy the few units of a name.
[[gnu::noinline]] void AppendUnits(std::u16string& out, const char16_t* units, std::size_t count)
{
    out.append(units, count);
}

} // namespace

std::size_t DecodeRun(std::string_view text, std::size_t pos, char endChar, std::u16string& out)
{
    out.clear();
    const auto end = static_cast<unsigned char>(endChar);
    // Units gather here and go over to out a buffer at a time.
    constexpr std::size_t kRoom = 256;
    char16_t buffer[kRoom];
    std::size_t held = 0;
    std::size_t p = pos;
    const auto plain = [end](unsigned char c) { return c != end && c != '\\' && c != 0 && c < 0x80; };
    for (;;) {
        // Plain ASCII stands for itself: sixteen bytes at a time are widened into the
        // buffer at once and kept up to the first one that is not plain.
        for (;;) {
            // The vector path stores sixteen units whatever it keeps of them, so that much room
            // must be free first.
            if (held > kRoom - 16) {
                AppendUnits(out, buffer, held);
                held = 0;
            }
#if defined(__x86_64__)
            if (p + 16 <= text.size()) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
                const __m128i special
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(end))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                        _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(buffer + held), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + held + 8),
                    _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
                // The sign bits are the bytes from 0x80 on.
                const auto stops
                    = static_cast<unsigned>(_mm_movemask_epi8(special) | _mm_movemask_epi8(bytes));
                if (stops == 0) {
                    held += 16;
                    p += 16;
                    continue;
                }
                // Bit k stands for byte k, so the lowest set bit counts the plain bytes before the
                // first stop: abc" gives 3. The units stored beyond them are overwritten later,
                // since held moves by n only.
                const auto n = static_cast<std::size_t>(std::countr_zero(stops));
                held += n;
                p += n;
                break;
            }
#endif
            while (held < kRoom && p < text.size() && plain(static_cast<unsigned char>(text[p])))
                buffer[held++] = static_cast<unsigned char>(text[p++]);
            // A full buffer may have ended the loop before a special byte did, so another round
            // empties it and looks again.
            if (held < kRoom)
                break;
        }
        if (!At(text, p) || At(text, p) == end)
            break;
        char16_t units[2];
        const int n = DecodeUnitQuick(text, p, units);
        // The lone backslash has been passed and p stands on the zero that ended the text, so the
        // return below reports a missing end.
        if (n < 0)
            break;
        // One character can take two units, a surrogate pair.
        if (held + 2 > kRoom) {
            AppendUnits(out, buffer, held);
            held = 0;
        }
        for (int k = 0; k < n; ++k)
            buffer[held++] = units[k];
    }
    AppendUnits(out, buffer, held);
    // Even when the end is missing, out keeps what was decoded up to there.
    return At(text, p) ? p + 1 : std::string_view::npos;
}

std::optional<std::size_t> DecodeString(
    std::string_view text, std::size_t pos, char endChar, std::u16string& out)
{
    const std::size_t after = DecodeRun(text, pos, endChar, out);
    if (after == std::string_view::npos)
        return std::nullopt;
    return after;
}

std::u16string StringData(std::string_view data)
{
    std::u16string text;
    // An odd last byte is ignored, and data without a NUL is taken whole.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(
            static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

} // namespace Hive
