// SPDX-License-Identifier: MIT
#include "valuelines.h"

#include "hivetext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Hive {

namespace {

// strtoul(s + i, &end, 16) as the C library does it, saturating at ULONG_MAX.
unsigned long StrToUlHex(std::string_view s, std::size_t i, std::size_t& end)
{
    const std::size_t start = i;
    i = SkipSpaces(s, i);
    bool negative = false;
    if (At(s, i) == '+' || At(s, i) == '-') {
        negative = At(s, i) == '-';
        ++i;
    }
    if (At(s, i) == '0' && (At(s, i + 1) == 'x' || At(s, i + 1) == 'X') && IsXDigit(At(s, i + 2)))
        i += 2;
    if (!IsXDigit(At(s, i))) {
        end = start;
        return 0;
    }
    unsigned long value = 0;
    bool overflow = false;
    while (IsXDigit(At(s, i))) {
        if (value > (ULONG_MAX >> 4))
            overflow = true;
        value = (value << 4) | HexValue(At(s, i));
        ++i;
    }
    end = i;
    if (overflow)
        return ULONG_MAX;
    return negative ? 0UL - value : value;
}

// The units as UTF-16LE bytes. Only a big-endian machine needs them copied: on a
// little-endian one a text's units are those bytes already.
void AppendUtf16Le(std::string& out, std::u16string_view text)
{
    std::size_t at = out.size();
    out.resize(at + text.size() * 2);
    for (const char16_t unit : text) {
        out[at++] = static_cast<char>(unit & 0xFF);
        out[at++] = static_cast<char>(unit >> 8);
    }
}

struct TDataType {
    std::uint32_t Type = kRegNone;
    std::uint32_t ParseAs = kRegNone;
    std::size_t Length = 0; // 0: no known type
};

TDataType DataTypeAt(std::string_view s, std::size_t i)
{
    struct TTag {
        std::string_view Text;
        std::uint32_t Type;
        std::uint32_t ParseAs;
    };
    static constexpr TTag kTags[] = {
        { "\"", kRegSz, kRegSz },
        { "str:\"", kRegSz, kRegSz },
        { "str(2):\"", kRegExpandSz, kRegSz },
        { "str(7):\"", kRegMultiSz, kRegSz },
        { "hex:", kRegBinary, kRegBinary },
        { "dword:", kRegDword, kRegDword },
    };
    const std::string_view rest = s.substr(std::min(i, s.size()));
    for (const auto& tag : kTags) {
        if (rest.starts_with(tag.Text))
            return { tag.Type, tag.ParseAs, tag.Text.size() };
    }
    if (rest.starts_with("hex(")) {
        std::size_t end = 0;
        const unsigned long type = StrToUlHex(rest, 4, end);
        if (rest.substr(end).starts_with("):"))
            return { static_cast<std::uint32_t>(type), kRegBinary, end + 2 };
    }
    return {};
}

// The bytes that end a value name's plain run: its closing quote, an escape, a byte that
// may decode to another unit, a NUL, the line's end.
constexpr std::array<bool, 256> kEndsPlainName = NonAsciiAnd({ '"', '\\', '\0', '\n' });

// The line at pos (its first byte a quote) when ParseSection's filter for a plain name
// passes over it: a name of plain bytes, not the wanted one, data that is no hex list, and
// a '\n' before the view's last line. The next line's beginning, or npos when ParseSection
// must read the line.
std::size_t PassPlainLine(std::string_view file, std::size_t pos, const TKeyValues& values)
{
    const char* const data = file.data();
    const std::size_t size = file.size();
    const auto blanksFrom = [&](std::size_t q) {
        while (q < size && IsBlank(static_cast<unsigned char>(data[q])))
            ++q;
        return q;
    };
    std::size_t close = pos + 1;
    while (close < size && !kEndsPlainName[static_cast<unsigned char>(data[close])])
        ++close;
    if (close >= size || data[close] != '"' || values.WantsPlain(file.substr(pos + 1, close - pos - 1)))
        return std::string_view::npos;
    std::size_t q = blanksFrom(close + 1);
    if (q < size && data[q] == '=') {
        q = blanksFrom(q + 1);
        // Only a hex list may go on over the next lines.
        if (size - q >= 3 && data[q] == 'h' && data[q + 1] == 'e' && data[q + 2] == 'x')
            return std::string_view::npos;
    }
    const void* nl = std::memchr(data + q, '\n', size - q);
    if (!nl)
        return std::string_view::npos;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
    // The view's last line may belong to a value that goes on past it.
    return end >= size ? std::string_view::npos : end;
}

// From pos (a line's beginning) on, past the lines that ParseSection's filter for a plain
// name passes over (PassPlainLine), without cutting them into lines first. The first other
// line's beginning: ParseSection reads it.
std::size_t PassUnwantedPlainLines(std::string_view file, std::size_t pos, const TKeyValues& values)
{
    const char* const data = file.data();
    const std::size_t size = file.size();
    const std::size_t wantedSize = values.PlainSize();
    while (pos < size && data[pos] == '"') {
#if defined(__SSE2__)
        // The commonest line first, sixteen bytes at a time: its end found before its
        // name is judged, so that the next line's work need not wait for the judgement.
        if (size - pos > 64) {
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 17));
            const __m128i newline = _mm_set1_epi8('\n');
            const auto newlines = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, newline)))
                | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, newline))) << 16;
            // The name's end: a quote, an escape, a NUL, a '\n' or a byte from 0x80 on.
            const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(head, _mm_set1_epi8('\\'))),
                _mm_or_si128(_mm_cmpeq_epi8(head, _mm_setzero_si128()), _mm_cmpeq_epi8(head, newline)));
            const auto nameEnds = static_cast<unsigned>(_mm_movemask_epi8(ends) | _mm_movemask_epi8(head));
            if (newlines != 0 && nameEnds != 0) {
                const std::size_t end = pos + 1 + static_cast<std::size_t>(__builtin_ctz(newlines)) + 1;
                const std::size_t close = pos + 1 + static_cast<std::size_t>(__builtin_ctz(nameEnds));
                // "name"= and data that begins with neither 'h' nor a blank: no hex list.
                const auto after = static_cast<unsigned char>(data[close + 2]);
                if (data[close] == '"' && data[close + 1] == '=' && close + 2 < end && after != 'h'
                    && !IsBlank(after) && close - pos - 1 != wantedSize) {
                    pos = end;
                    continue;
                }
            }
        }
#endif
        const std::size_t next = PassPlainLine(file, pos, values);
        if (next == std::string_view::npos)
            return pos;
        pos = next;
    }
    return pos;
}

} // namespace

void ParseValueAt(std::string_view file, const TLine& line, std::size_t nameAt, TParsedValue& out)
{
    const std::string_view s = Content(file, line);
    std::size_t p = nameAt - line.Begin;
    out.Valid = false;
    out.End = line.End;
    out.Name.clear();
    out.Type = kRegNone;
    out.Data.clear();
    out.Bytes = {};
    if (At(s, p) == '@') {
        ++p;
    } else {
        p = DecodeRun(s, p + 1, '"', out.Name);
        if (p == std::string_view::npos)
            return;
    }
    p = SkipSpaces(s, p);
    if (At(s, p) != '=')
        return;
    p = SkipSpaces(s, p + 1);

    out.Valid = true;
    TLine last = line;
    const auto finish = [&] {
        out.End = last.End;
        out.Lines = { line.Begin, last.End };
        out.Bytes = out.Data;
    };
    const auto fail = [&] {
        out.Type = kRegNone;
        out.Data.clear();
        finish();
    };

    const TDataType type = DataTypeAt(s, p);
    if (type.Length == 0)
        return fail();
    p += type.Length;
    out.Type = type.Type;

    if (type.ParseAs == kRegSz) {
        if (DecodeRun(s, p, '"', out.Text) == std::string_view::npos)
            return fail();
        out.Text.push_back(u'\0');
        if constexpr (std::endian::native == std::endian::little) {
            finish();
            out.Bytes = std::string_view(
                reinterpret_cast<const char*>(out.Text.data()), out.Text.size() * sizeof(char16_t));
            return;
        }
        AppendUtf16Le(out.Data, out.Text);
    } else if (type.ParseAs == kRegDword) {
        std::size_t end = 0;
        const auto dword = static_cast<std::uint32_t>(StrToUlHex(s, p, end));
        for (int shift = 0; shift < 32; shift += 8)
            out.Data += static_cast<char>((dword >> shift) & 0xFF);
    } else {
        std::string_view buf = s;
        for (;;) {
            while (IsXDigit(At(buf, p))) {
                std::size_t end = 0;
                const unsigned long byte = StrToUlHex(buf, p, end);
                if (end == p || byte > 0xFF)
                    return fail();
                out.Data += static_cast<char>(byte);
                p = SkipSpaces(buf, end);
                if (At(buf, p) == ',')
                    ++p;
                p = SkipSpaces(buf, p);
            }
            p = SkipSpaces(buf, p);
            if (!At(buf, p))
                break;
            if (At(buf, p) != '\\')
                return fail();
            // Whatever follows the backslash, the next line is taken as the list's
            // continuation, even when it looks like a value or a section.
            if (last.End >= file.size())
                return fail();
            last = LineAt(file, last.End);
            buf = Content(file, last);
            p = SkipSpaces(buf, 0);
        }
    }
    finish();
}

TSectionEnd ParseSection(std::string_view file, std::size_t pos, TKeyValues& values, std::size_t base,
    bool more, TParsedValue& scratch)
{
    TParsedValue& parsed = scratch;
    while (pos < file.size()) {
        if (values.HasPlain()) {
            pos = PassUnwantedPlainLines(file, pos, values);
            if (pos >= file.size())
                break;
        }
        const TLine line = LineAt(file, pos);
        const std::size_t i = line.Begin + SkipSpaces(Content(file, line), 0);
        const unsigned char c = i < line.ContentEnd ? static_cast<unsigned char>(file[i]) : 0;
        if (c == '[')
            return { pos, true };
        if (c == '"' || c == '@') {
            std::size_t end = 0;
            // With a filter, the name first: a value passed over needs only where it ends.
            // A hex list may go on over continuation lines; any other value is its line.
            const std::string_view s = Content(file, line);
            std::size_t p = i - line.Begin;
            bool parse = !values.Filtered();
            if (!parse && values.HasPlain() && At(s, p) == '"') {
                // A name of plain bytes is told from them.
                const std::size_t close = s.find('"', p + 1);
                const std::string_view bytes
                    = s.substr(p + 1, close == std::string_view::npos ? 0 : close - p - 1);
                const bool plain
                    = close != std::string_view::npos && std::none_of(bytes.begin(), bytes.end(), [](char c) {
                          const auto byte = static_cast<unsigned char>(c);
                          return byte == '\\' || byte == 0 || byte >= 0x80;
                      });
                if (plain) {
                    std::size_t q = SkipSpaces(s, close + 1);
                    parse = values.WantsPlain(bytes)
                        || (At(s, q) == '=' && s.substr(SkipSpaces(s, q + 1)).starts_with("hex"));
                    if (!parse) {
                        end = line.End;
                        if (more && end >= file.size())
                            return { line.Begin, false };
                        pos = end;
                        continue;
                    }
                }
            }
            if (!parse) {
                parsed.Name.clear();
                p = At(s, p) == '@' ? p + 1 : DecodeRun(s, p + 1, '"', parsed.Name);
                parse = p == std::string_view::npos || values.Wants(parsed.Name)
                    || (At(s, p = SkipSpaces(s, p)) == '='
                        && s.substr(SkipSpaces(s, p + 1)).starts_with("hex"));
            }
            if (parse) {
                ParseValueAt(file, line, i, parsed);
                end = parsed.End;
                if (values.Filtered() && parsed.Valid && !values.Wants(parsed.Name))
                    parsed.Valid = false;
            } else {
                end = line.End;
                parsed.Valid = false;
            }
            if (more && end >= file.size())
                return { line.Begin, false };
            if (parsed.Valid)
                values.Add(file.substr(line.Begin, parsed.End - line.Begin), base + line.Begin, parsed.Name);
            pos = end;
        } else {
            pos = line.End;
        }
    }
    return { pos, !more };
}

bool MayContinueNext(std::string_view file, const TLine& line)
{
    const std::string_view s = Content(file, line);
    if (s.find('\\') == std::string_view::npos)
        return false;
    const unsigned char c = At(s, SkipSpaces(s, 0));
    if (c == '"' || c == '@')
        return s.find("hex") != std::string_view::npos;
    return c == '\\' || IsXDigit(c);
}

std::size_t ContinuedRunStart(std::string_view file, std::size_t lineBegin, std::size_t dataBegin)
{
    std::size_t start = lineBegin;
    while (start > dataBegin) {
        const std::size_t prevBegin = LineStartBefore(file, start);
        if (!MayContinueNext(file, LineAt(file, prevBegin)))
            break;
        start = prevBegin;
    }
    return start;
}

bool IsRealSectionLine(std::string_view file, std::size_t lineBegin, std::size_t dataBegin, bool inKey)
{
    const std::size_t start = ContinuedRunStart(file, lineBegin, dataBegin);
    std::u16string path;
    std::u16string canonical;
    TParsedValue scratch;
    std::size_t pos = start;
    while (pos < lineBegin) {
        const TLine line = LineAt(file, pos);
        const std::string_view s = Content(file, line);
        const std::size_t off = SkipSpaces(s, 0);
        const unsigned char c = At(s, off);
        if ((c == '"' || c == '@') && inKey) {
            ParseValueAt(file, line, line.Begin + off, scratch);
            pos = scratch.End;
            continue;
        }
        if (c == '[')
            inKey = DecodeString(s, off + 1, ']', path) && CanonicalPath(path, canonical);
        pos = line.End;
    }
    return pos == lineBegin;
}

} // namespace Hive
