// SPDX-License-Identifier: MIT
#include "registryvalue.h"

#include "hive.h"

#include <cctype>
#include <cstdio>

namespace Platform {

namespace {

// Wine's quoting of names and string data: printable ASCII as itself with \ and " escaped,
// a control character as its C escape or in octal, every other unit as \x with the fewest
// hex digits (four when an ASCII hex digit follows, so that it is not read into it).
// Returns how many characters it wrote, as the hex list's wrapping counts them.
std::size_t AppendQuoted(std::string& out, std::u16string_view text)
{
    static constexpr char kEscapes[33] = ".......abtnvfr.............e....";
    const std::size_t start = out.size();
    char buffer[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool more = i + 1 < text.size();
        if (unit > 127) {
            const bool hexFollows
                = more && text[i + 1] < 128 && std::isxdigit(static_cast<unsigned char>(text[i + 1]));
            std::snprintf(
                buffer, sizeof buffer, hexFollows ? "\\x%04x" : "\\x%x", static_cast<unsigned>(unit));
            out += buffer;
        } else if (unit < 32) {
            if (kEscapes[unit] != '.') {
                out += '\\';
                out += kEscapes[unit];
            } else {
                const bool octalFollows = more && text[i + 1] >= u'0' && text[i + 1] <= u'7';
                std::snprintf(
                    buffer, sizeof buffer, octalFollows ? "\\%03o" : "\\%o", static_cast<unsigned>(unit));
                out += buffer;
            }
        } else {
            if (unit == u'\\' || unit == u'"')
                out += '\\';
            out += static_cast<char>(unit);
        }
    }
    return out.size() - start;
}

bool IsStringType(std::uint32_t type)
{
    return type == Hive::kRegSz || type == Hive::kRegExpandSz || type == Hive::kRegMultiSz;
}

} // namespace

std::string ValueLines(const TRegistryValue& value)
{
    std::string out;
    std::size_t count = 0;
    if (!value.Name.empty()) {
        out += '"';
        count = 1 + AppendQuoted(out, value.Name);
        out += "\"=";
        count += 2;
    } else {
        out += "@=";
        count = 2;
    }
    const std::string& data = value.Data;
    // Only a string that ends with its NUL is written as text, without that NUL.
    if (IsStringType(value.Type) && data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0
        && data[data.size() - 2] == 0) {
        if (value.Type != Hive::kRegSz) {
            char prefix[24];
            std::snprintf(prefix, sizeof prefix, "str(%x):", static_cast<unsigned>(value.Type));
            out += prefix;
        }
        std::u16string text(data.size() / 2 - 1, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(
                static_cast<unsigned char>(data[2 * i]) | (static_cast<unsigned char>(data[2 * i + 1]) << 8));
        out += '"';
        AppendQuoted(out, text);
        out += "\"\n";
        return out;
    }
    char buffer[24];
    if (value.Type == Hive::kRegDword && data.size() == 4) {
        const auto byte
            = [&data](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
        std::snprintf(
            buffer, sizeof buffer, "dword:%08x\n", byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
        out += buffer;
        return out;
    }
    if (value.Type == Hive::kRegBinary)
        std::snprintf(buffer, sizeof buffer, "hex:");
    else
        std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.Type));
    out += buffer;
    count += std::string_view(buffer).size();
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(
            buffer, sizeof buffer, "%02x", static_cast<unsigned>(static_cast<unsigned char>(data[i])));
        out += buffer;
        count += 2;
        if (i + 1 < data.size()) {
            out += ',';
            if (++count > 76) {
                out += "\\\n  ";
                count = 2;
            }
        }
    }
    out += '\n';
    return out;
}

std::optional<TRegistryValue> ValueFromLines(std::string_view lines)
{
    if (!Hive::ValueLineName(lines))
        return std::nullopt;
    // The lines as the only value of a key in a hive of their own, read by the hive reader.
    std::string hive(Hive::kHeaderLine);
    hive += "\n\n[V] 0\n";
    hive += lines;
    if (hive.back() != '\n')
        hive += '\n';
    Hive::TKeyValues values;
    if (Hive::FindKey(hive, u"V", values) != Hive::TKeyLookup::Found || values.Values().size() != 1)
        return std::nullopt;
    const Hive::TValue& found = values.Values().front();
    return TRegistryValue { std::u16string(found.Name), found.Type, std::string(found.Data) };
}

} // namespace Platform
