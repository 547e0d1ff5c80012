// SPDX-License-Identifier: MIT
#include "textutil.h"

#include <array>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace Platform {

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their C1 control value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Picks the shortest form that holds cp and puts six bits in each following byte: 0x20AC becomes
// E2 82 AC. cp is not checked, so the caller must pass a valid code point.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when it is invalid.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this length. The check at the end uses it to
        // refuse overlong forms: C0 80 decodes to 0, which is below 0x80.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot start a sequence, nor can 0xF8 and above.
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // cp has already been written by now, so callers must go by the returned length and not by cp.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t codePoint)
{
    // Code points 0x80 to 0x9F are left to the table, as their bytes mostly mean something else:
    // U+0080 is not in it and gives nothing, while U+0081 is found at index 1 and gives byte 0x81.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    // 32 entries: a scan beats a hash table (and needs no table built at first use).
    for (unsigned i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // A guess, not a limit: a byte above 0x7F takes two or three bytes in UTF-8, and the string
    // grows when there are many.
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string VisibleText(std::string_view cp1252, bool keepTabs)
{
    std::string shown;
    shown.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t code = Cp1252ToUnicode(byte);
        // The code is tested rather than the byte, since most bytes from 0x80 to 0x9F are
        // printable: 0x80 has code 0x20AC and stays, while 0x81 keeps its control code and is
        // written as \x81.
        if ((code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) || (keepTabs && byte == '\t')) {
            shown.push_back(c);
            continue;
        }
        switch (byte) {
        case '\t':
            shown += "\\t";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
        }
    }
    return shown;
}

std::string Utf8ToCp1252(std::string_view utf8, bool* lossless)
{
    std::string out;
    // Enough for any input, as each step uses up at least one byte and writes exactly one.
    out.reserve(utf8.size());
    bool exact = true;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += kReplacementChar;
            exact = false;
            // Goes on by one byte only, so that a good character right after a broken start is
            // kept: E2 41 gives "?A".
            ++i;
            continue;
        }
        if (auto byte = UnicodeToCp1252(cp)) {
            out += static_cast<char>(*byte);
        } else {
            out += kReplacementChar;
            exact = false;
        }
        i += len;
    }
    if (lossless)
        *lossless = exact;
    return out;
}

std::size_t AsciiUnitsToBytes(const char* utf16le, std::size_t units, char* out)
{
    std::size_t done = 0;
#if defined(__x86_64__)
    // A unit is ASCII and not NUL when its bits above the low seven are clear and it is
    // not 0; packing then keeps each unit's low byte.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const auto plain = [&](__m128i v) {
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
        // The mask has two bits per unit, so 0xFFFF means that all eight units are ASCII and not
        // NUL.
        return _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi16(v, zero), ascii));
    };
    for (; done + 8 <= units; done += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf16le + 2 * done));
        if (plain(v) != 0xFFFF)
            break;
        // The pack saturates, but these units are at most 0x7F and pass unchanged. Only the low
        // eight bytes are stored, one for each unit.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(v, v));
    }
    // Takes a remainder of four to seven units, and also the first four of a group of eight that
    // failed above because of a later unit.
    if (done + 4 <= units) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(utf16le + 2 * done));
        // The load clears the upper four units, which then count as NUL, so only the low eight
        // bits of the mask are looked at.
        if ((plain(v) & 0xFF) == 0xFF) {
            const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
            std::memcpy(out + done, &packed, 4);
            done += 4;
        }
    }
#else
    (void)utf16le;
    (void)units;
    (void)out;
#endif
    return done;
}

std::string Utf16ToCp1252(std::u16string_view text, bool* lossless)
{
    // One byte per unit at most (a surrogate pair gives one).
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    bool exact = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tried again at each unit the code below has not yet passed, so the fast path resumes
        // after a character that needed the slow one. length never exceeds i, so out has room for
        // as many bytes as there are units left. A result of 0 just leaves the unit at i to the
        // code below.
        if (text.size() - i >= 4) {
            const std::size_t plain = AsciiUnitsToBytes(
                reinterpret_cast<const char*>(text.data() + i), text.size() - i, out.data() + length);
            i += plain;
            length += plain;
            if (i == text.size())
                break;
        }
        char32_t cp = text[i];
        // ASCII and Latin-1 letters are their own bytes.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out[length++] = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Joins the pair and skips its second half, so that it gives one byte: D83D DE00
            // becomes 0x1F600, which CP1252 lacks, and is written as a single '?'.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // A joined pair is at least 0x10000, so a value in the surrogate range here is a lone
        // half.
        const auto byte = (cp >= 0xD800 && cp <= 0xDFFF) ? std::nullopt : UnicodeToCp1252(cp);
        if (byte) {
            out[length++] = static_cast<char>(*byte);
        } else {
            out[length++] = kReplacementChar;
            exact = false;
        }
    }
    // Cuts off the unused zero bytes, one for each pair that was joined.
    out.resize(length);
    if (lossless)
        *lossless = exact;
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // The highest code CP1252 yields is 0x2122, so one unit per byte is enough and no surrogates
    // arise.
    for (char c : text)
        out += static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    // Equal sizes also let the loop index b by a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of text, so a prefix longer than text compares unequal; an empty
    // prefix matches any text.
    return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> WithSuffix(const std::vector<std::string>& names, std::string_view suffix)
{
    std::vector<std::string> result;
    result.reserve(names.size());
    for (const auto& name : names)
        result.push_back(name + std::string(suffix));
    return result;
}

} // namespace Platform
