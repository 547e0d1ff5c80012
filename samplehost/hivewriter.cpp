// SPDX-License-Identifier: MIT
#include "hivewriter.h"

#include <textutil.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace SampleHost {

namespace {

// Builds the text of a Wine user registry file from keys and values held in memory. The setters
// walk a backslash-separated path from root_, creating what is absent, and store names and strings
// as UTF-16 converted from CP1252. Lookup ignores case through index maps keyed by upper-case
// names, while the first spelling is the one written. Text() then walks the tree, sorts each level
// by name and writes sections, time stamps and escaped values; it changes nothing, so it can be
// called between setters.
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kSeconds1601To1970 = 11'644'473'600;

char16_t UpperUnit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    // Latin-1 letters differ from their capitals by 0x20, for example 0xE4 and 0xC4. 0xF7 is the
    // division sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    // The capital of this letter lies outside Latin-1, so no offset fits.
    if (c == 0xFF)
        return 0x178;
    // For these three the capital is the code point just before.
    if (c == 0x161 || c == 0x153 || c == 0x17E)
        return static_cast<char16_t>(c - 1);
    return c;
}

bool IsAsciiHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::u16string UpperName(std::u16string_view name)
{
    std::u16string upper(name);
    for (char16_t& c : upper)
        c = UpperUnit(c);
    return upper;
}

// Empty parts are skipped, so leading, trailing and doubled backslashes do no harm and an empty
// path gives no parts. With "Software\X" of 10 characters, the parts are cut at 0 to 8 and 9 to
// 10; start then becomes 11 and ends the loop.
std::vector<std::u16string> SplitPath(std::string_view keyPath)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        const std::size_t end = std::min(keyPath.find('\\', start), keyPath.size());
        if (end > start)
            parts.push_back(Cp1252ToUtf16(keyPath.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// The format must take exactly one unsigned. The buffer suits the short formats used here; the
// longest result is a "dword:" line of 15 characters.
void AppendFormat(std::string& out, const char* format, unsigned value)
{
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(n));
}

} // namespace

std::u16string Cp1252ToUtf16(std::string_view cp1252)
{
    std::u16string out;
    out.reserve(cp1252.size());
    // The cast to unsigned char keeps bytes above 0x7F from turning negative where char is signed.
    for (const char c : cp1252)
        out += static_cast<char16_t>(Platform::Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

// Compares by upper-case units; if one name begins the other, the shorter comes first.
bool WineNameLess(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ua = UpperUnit(a[i]);
        const char16_t ub = UpperUnit(b[i]);
        if (ua != ub)
            return ua < ub;
    }
    return a.size() < b.size();
}

std::string EscapeWineString(std::u16string_view text, char quoteOpen, char quoteClose)
{
    static constexpr char kEscapes[33] = ".......abtnvfr.............e....";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool hasNext = i + 1 < text.size();
        if (c > 127) {
            // A hex digit right behind the escape would be read as part of the number, so the
            // number is padded to four digits: 0xE4 before "b" gives "\x00e4b", before "z" just
            // "\xe4z".
            const bool padded = hasNext && text[i + 1] < 128 && IsAsciiHexDigit(text[i + 1]);
            AppendFormat(out, padded ? "\\x%04x" : "\\x%x", c);
            continue;
        }
        if (c < 32) {
            // The table is indexed by the control code; "." marks a code without a letter escape,
            // which is written in octal instead.
            if (kEscapes[c] != '.') {
                out += '\\';
                out += kEscapes[c];
            } else {
                // The same guard for octal: code 1 before "5" becomes "\0015", otherwise "\1".
                const bool padded = hasNext && text[i + 1] >= u'0' && text[i + 1] <= u'7';
                AppendFormat(out, padded ? "\\%03o" : "\\%o", c);
            }
            continue;
        }
        const char ascii = static_cast<char>(c);
        if (ascii == '\\' || ascii == quoteOpen || ascii == quoteClose)
            out += '\\';
        out += ascii;
    }
    return out;
}

THiveWriter::THiveWriter(std::string userSid)
    : userSid_(std::move(userSid))
{
}

// Finds or creates each key along the path; an empty path gives the root. The map stores positions
// in Subkeys, which stay right because entries are only appended, so map and list must grow
// together.
THiveWriter::TKey& THiveWriter::Key(std::string_view keyPath)
{
    TKey* key = &root_;
    for (const std::u16string& part : SplitPath(keyPath)) {
        const auto [it, added] = key->SubkeyIndex.try_emplace(UpperName(part), key->Subkeys.size());
        if (added) {
            TKey subkey;
            subkey.Name = part;
            // Each new key, including those created on the way to a deeper one, takes the next
            // second.
            subkey.Seconds = nextSeconds_++;
            key->Subkeys.push_back(std::move(subkey));
        }
        key = &key->Subkeys[it->second];
    }
    return *key;
}

void THiveWriter::AddKey(std::string_view keyPath)
{
    Key(keyPath);
}

// Finds or creates a value in the same way as Key. Setting an existing name again reuses its
// entry, so no duplicate is written.
THiveWriter::TValue& THiveWriter::Value(std::string_view keyPath, std::string_view name)
{
    TKey& key = Key(keyPath);
    const std::u16string wideName = Cp1252ToUtf16(name);
    const auto [it, added] = key.ValueIndex.try_emplace(UpperName(wideName), key.Values.size());
    if (added)
        key.Values.push_back(TValue { wideName, RegSz, {}, {} });
    return key.Values[it->second];
}

void THiveWriter::SetString(
    std::string_view keyPath, std::string_view name, std::string_view value, std::uint32_t type)
{
    TValue& v = Value(keyPath, name);
    v.Type = type;
    v.Text = Cp1252ToUtf16(value);
    // SaveValue picks Text or Data by type, so each setter empties the one it does not use, in
    // case the value held another type before.
    v.Data.clear();
}

void THiveWriter::SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    TValue& v = Value(keyPath, name);
    v.Type = RegDword;
    v.Text.clear();
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12, and SaveValue puts it together
    // again.
    v.Data = { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
}

void THiveWriter::SetBinary(std::string_view keyPath, std::string_view name,
    const std::vector<std::uint8_t>& data, std::uint32_t type)
{
    TValue& v = Value(keyPath, name);
    v.Type = type;
    v.Text.clear();
    v.Data = data;
}

void THiveWriter::SaveValue(const TValue& value, std::string& out)
{
    std::size_t count = 0;
    const std::size_t lineStart = out.size();
    if (value.Name.empty())
        out += "@=";
    else
        out += '"' + EscapeWineString(value.Name, '"', '"') + "\"=";
    count = out.size() - lineStart;

    switch (value.Type) {
    case RegSz:
    case RegExpandSz:
    case RegMultiSz:
        if (value.Type != RegSz)
            AppendFormat(out, "str(%x):", value.Type);
        out += '"' + EscapeWineString(value.Text, '"', '"') + "\"\n";
        return;
    case RegDword:
        // Data of any other length cannot be written as a dword and falls through to the hex list.
        if (value.Data.size() == 4) {
            const unsigned dword = value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16)
                | (static_cast<unsigned>(value.Data[3]) << 24);
            AppendFormat(out, "dword:%08x\n", dword);
            return;
        }
        break;
    default:
        break;
    }

    // Wine wraps hex lists after the 76th column, counting from the value's first byte.
    const std::size_t before = out.size();
    if (value.Type == RegBinary)
        out += "hex:";
    else
        AppendFormat(out, "hex(%x):", value.Type);
    count += out.size() - before;
    // Each byte takes three columns with its comma. For a value named "A", the name and "hex:"
    // take 8, so the 23rd byte brings count to 77 and wraps; later lines start at 2 for their
    // indent and hold 25 bytes. The last byte gets neither comma nor wrap.
    for (std::size_t i = 0; i < value.Data.size(); ++i) {
        AppendFormat(out, "%02x", value.Data[i]);
        count += 2;
        if (i + 1 < value.Data.size()) {
            out += ',';
            if (++count > 76) {
                out += "\\\n  ";
                count = 2;
            }
        }
    }
    out += '\n';
}

void THiveWriter::SaveKey(const TKey& key, const std::u16string& path, std::string& out) const
{
    // Like Wine: a key gets a section when it holds values or has no subkeys at all.
    if (&key != &root_ && (!key.Values.empty() || key.Subkeys.empty())) {
        out += "\n[" + EscapeWineString(path, '[', ']') + "] ";
        AppendFormat(out, "%u\n", key.Seconds);
        // Counts 100-nanosecond ticks since 1601. The remainder added stays below one second, so
        // the stamp still falls within key.Seconds.
        const std::uint64_t ticks
            = (key.Seconds + kSeconds1601To1970) * kTicksPerSecond + (key.Seconds % 9'999'999);
        out += "#time=";
        // The upper half goes unpadded and the lower half with eight digits, so together they read
        // as one hex number.
        AppendFormat(out, "%x", static_cast<unsigned>(ticks >> 32));
        AppendFormat(out, "%08x\n", static_cast<unsigned>(ticks));

        // Pointers are sorted instead of the values, because the positions in ValueIndex must stay
        // valid.
        std::vector<const TValue*> values;
        for (const TValue& v : key.Values)
            values.push_back(&v);
        std::stable_sort(values.begin(), values.end(),
            [](const TValue* a, const TValue* b) { return WineNameLess(a->Name, b->Name); });
        for (const TValue* v : values)
            SaveValue(*v, out);
    }

    std::vector<const TKey*> subkeys;
    for (const TKey& k : key.Subkeys)
        subkeys.push_back(&k);
    std::stable_sort(subkeys.begin(), subkeys.end(),
        [](const TKey* a, const TKey* b) { return WineNameLess(a->Name, b->Name); });
    for (const TKey* k : subkeys) {
        // The path is escaped as one string: its separators are written as "\\".
        const std::u16string childPath = path.empty() ? k->Name : path + u'\\' + k->Name;
        // Children follow their parent's section, depth first. Keys without a section of their own
        // still pass their name on in the path.
        SaveKey(*k, childPath, out);
    }
}

std::string THiveWriter::Text() const
{
    std::string out = "WINE REGISTRY Version 2\n";
    out += ";; All keys relative to "
        + EscapeWineString(u"REGISTRY\\User\\" + Cp1252ToUtf16(userSid_), '[', ']') + "\n";
    out += "\n#arch=win64\n";
    // The empty path marks the top level, so first-level keys get no leading backslash. The root
    // itself has no section.
    SaveKey(root_, std::u16string(), out);
    return out;
}

} // namespace SampleHost
