// SPDX-License-Identifier: MIT
#pragma once

// A reader of Wine's user.reg written from Wine's rules (not from our writer), so that the
// tests check the written bytes against what Wine would read.

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace HiveReader {

// Turns the text of a registry file into a list of keys with their values, so that tests can
// compare content instead of bytes. ReadHive splits the text into lines, opens a key at each
// section line and appends the following values to the last key opened. Names, paths and string
// data all pass through UnescapeWine, which moves a shared position forward so that the caller can
// check what comes next. Malformed input found by these checks ends the read with an exception, so
// no partial list is returned.
struct TReadValue {
    // Empty for the default value, which is written as "@=".
    std::u16string Name;
    std::string Type; // "sz", "str(2)", "dword", "hex", ...
    // Filled for quoted data; stays empty for dword and hex, whose content is in Raw.
    std::u16string Text;
    // Escapes are left as they stand, but continued hex lines are already joined.
    std::string Raw; // the data as written after "="
};

// Keys and values keep file order, and repeated ones are not merged, so a test can notice
// duplicates.
struct TReadKey {
    std::u16string Path;
    std::vector<TReadValue> Values;
};

// Reads a quoted string from text at pos (just after the opening quote) up to close;
// pos ends after the closing character.
inline std::u16string UnescapeWine(std::string_view text, std::size_t& pos, char close)
{
    // The cast matters: isxdigit is undefined for negative char values.
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::u16string out;
    while (pos < text.size() && text[pos] != close) {
        char c = text[pos++];
        if (c != '\\') {
            // An unescaped byte becomes the code unit of the same number; no code page is applied.
            out += static_cast<char16_t>(static_cast<unsigned char>(c));
            continue;
        }
        if (pos >= text.size())
            throw std::runtime_error("dangling backslash");
        c = text[pos++];
        switch (c) {
        case 'a':
            out += u'\a';
            break;
        case 'b':
            out += u'\b';
            break;
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'v':
            out += u'\v';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'e':
            out += u'\x1b';
            break;
        case 'x': {
            unsigned value = 0;
            int digits = 0;
            // Takes as many hex digits as follow, up to four. "\xc4 x" stops at the blank, while
            // "\x00c4bc" yields 0xc4 and leaves "bc" as text.
            while (digits < 4 && pos < text.size() && isHex(text[pos])) {
                value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, text[pos]), nullptr, 16));
                ++pos;
                ++digits;
            }
            // Without any digit the escape stands for the letter x itself.
            if (digits == 0)
                out += u'x';
            else
                out += static_cast<char16_t>(value);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                unsigned value = static_cast<unsigned>(c - '0');
                // At most three octal digits count, the first being already read: "\0015" gives
                // character 1 and then the text "5".
                for (int digits = 1; digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7';
                     ++digits)
                    value = value * 8 + static_cast<unsigned>(text[pos++] - '0');
                out += static_cast<char16_t>(value);
            } else {
                // Any other escaped character stands for itself, which covers the backslash,
                // quotes and brackets.
                out += static_cast<char16_t>(static_cast<unsigned char>(c));
            }
        }
    }
    if (pos >= text.size())
        throw std::runtime_error("unterminated string");
    ++pos;
    return out;
}

// A closing line feed adds no empty last line, but empty lines in between are kept. A carriage
// return would stay in its line.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Parses the whole file; raises std::runtime_error on anything Wine would not read.
inline std::vector<TReadKey> ReadHive(const std::string& text)
{
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.empty() || lines[0] != "WINE REGISTRY Version 2")
        throw std::runtime_error("bad header");
    std::vector<TReadKey> keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '#') {
            // Before the first key just "#arch=" is accepted; after it every "#" line, such as
            // "#time=", is skipped.
            if (keys.empty() && line.rfind("#arch=", 0) != 0)
                throw std::runtime_error("option before the first key: " + line);
            continue;
        }
        if (line[0] == '[') {
            std::size_t pos = 1;
            TReadKey key;
            key.Path = UnescapeWine(line, pos, ']');
            // Checks for the blank after the bracket; the stamp itself is not parsed.
            if (pos >= line.size() || line[pos] != ' ')
                throw std::runtime_error("no time stamp: " + line);
            keys.push_back(std::move(key));
            continue;
        }
        if (keys.empty())
            throw std::runtime_error("value outside a key: " + line);
        TReadValue value;
        std::size_t pos = 0;
        if (line.rfind("@=", 0) == 0) {
            pos = 2;
        } else if (line[0] == '"') {
            pos = 1;
            value.Name = UnescapeWine(line, pos, '"');
            if (pos >= line.size() || line[pos] != '=')
                throw std::runtime_error("no '=': " + line);
            ++pos;
        } else {
            throw std::runtime_error("not a value line: " + line);
        }
        std::string data = line.substr(pos);
        // Drops the closing backslash and the next line's two blanks of indent: "hex:01,\" and "
        // 02" become "hex:01,02". Advancing i keeps the outer loop from reading the joined line as
        // a value. Strings are excluded, as their text is not continued this way.
        while (!data.empty() && data.back() == '\\' && data.rfind("hex", 0) == 0 && i + 1 < lines.size())
            data = data.substr(0, data.size() - 1) + lines[++i].substr(2);
        value.Raw = data;
        // Zero means no quoted text; otherwise this is the position just after the opening quote.
        std::size_t quote = 0;
        if (data.rfind("\"", 0) == 0) {
            value.Type = "sz";
            quote = 1;
        } else if (data.rfind("str(", 0) == 0) {
            const std::size_t colon = data.find("):\"");
            if (colon == std::string::npos)
                throw std::runtime_error("bad str: " + line);
            value.Type = data.substr(0, colon + 1);
            // In str(2):"" the match is at 5, so the type is "str(2)" and the text starts at 8.
            quote = colon + 3;
        } else if (data.rfind("dword:", 0) == 0) {
            value.Type = "dword";
        } else if (data.rfind("hex", 0) == 0) {
            value.Type = data.substr(0, data.find(':'));
        } else {
            throw std::runtime_error("unknown data: " + line);
        }
        if (quote > 0) {
            value.Text = UnescapeWine(data, quote, '"');
            // UnescapeWine has moved quote past the closing quote, so it must now equal the
            // length.
            if (quote != data.size())
                throw std::runtime_error("text after the string: " + line);
        }
        keys.back().Values.push_back(std::move(value));
    }
    return keys;
}

// Widens each byte unchanged, which matches Windows-1252 for ASCII and 0xa0 to 0xff. The euro
// sign, byte 0x80, would become U+0080 instead of U+20AC.
inline std::u16string Latin(std::string_view cp1252WithoutEuro)
{
    std::u16string out;
    for (const char c : cp1252WithoutEuro)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

} // namespace HiveReader
