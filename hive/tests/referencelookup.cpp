// SPDX-License-Identifier: MIT
#include "referencelookup.h"

#include "hivetesting.h"
#include "piecereader.h"

#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Hive::Testing {

namespace {

std::u16string Canonical(std::u16string_view path)
{
    std::u16string out;
    for (const char16_t unit : path) {
        if (unit == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out += unit;
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return FoldCase(out);
}

} // namespace

TReference ReferenceLookup(const std::string& file, std::u16string_view keyPath)
{
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < file.size();) {
        const std::size_t nl = file.find('\n', pos);
        std::string line = file.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (nl != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        pos = nl == std::string::npos ? file.size() : nl + 1;
    }
    const std::u16string target = Canonical(keyPath);
    TReference ref;
    enum { None, Other, Target } key = None;
    const auto skip = [](const std::string& s, std::size_t i) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        return i;
    };
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& s = lines[n];
        std::size_t p = skip(s, 0);
        if (p == s.size())
            continue;
        if (s[p] == '[') {
            std::u16string path;
            key = None;
            if (!DecodeString(s, p + 1, ']', path) || (!path.empty() && path[0] == u'\\'))
                continue;
            const std::u16string canonical = Canonical(path);
            key = canonical == target ? Target : Other;
            if (canonical == target || canonical.starts_with(target + u"\\")
                || (target.empty() && !canonical.empty()))
                ref.Found = true;
            continue;
        }
        if ((s[p] != '"' && s[p] != '@') || key == None)
            continue;
        std::u16string name;
        if (s[p] == '"') {
            const auto after = DecodeString(s, p + 1, '"', name);
            if (!after)
                continue;
            p = *after;
        } else {
            ++p;
        }
        p = skip(s, p);
        if (p >= s.size() || s[p] != '=')
            continue;
        p = skip(s, p + 1);
        std::uint32_t type = kRegNone;
        std::string data;
        bool ok = true;
        const std::string rest = s.substr(p);
        char* end = nullptr;
        if (rest.starts_with("\"") || rest.starts_with("str:\"") || rest.starts_with("str(2):\"")
            || rest.starts_with("str(7):\"")) {
            type = rest[0] == '"'          ? kRegSz
                : rest.starts_with("str:") ? kRegSz
                : rest[4] == '2'           ? kRegExpandSz
                                           : kRegMultiSz;
            std::u16string text;
            ok = DecodeString(rest, rest.find('"') + 1, '"', text).has_value();
            data = Utf16Le(text);
        } else if (rest.starts_with("dword:")) {
            type = kRegDword;
            const auto dword = static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16));
            data.assign(reinterpret_cast<const char*>(&dword), 4);
        } else if (rest.starts_with("hex:") || rest.starts_with("hex(")) {
            std::size_t q = 4;
            type = kRegBinary;
            if (rest[3] == '(') {
                type = static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 4, &end, 16));
                q = static_cast<std::size_t>(end - rest.c_str());
                ok = rest.compare(q, 2, "):") == 0;
                q += 2;
            }
            std::string buf = rest;
            while (ok) {
                while (q < buf.size() && std::isxdigit(static_cast<unsigned char>(buf[q]))) {
                    const unsigned long byte = std::strtoul(buf.c_str() + q, &end, 16);
                    if (byte > 0xFF) {
                        ok = false;
                        break;
                    }
                    data += static_cast<char>(byte);
                    q = skip(buf, static_cast<std::size_t>(end - buf.c_str()));
                    if (q < buf.size() && buf[q] == ',')
                        ++q;
                    q = skip(buf, q);
                }
                if (!ok)
                    break;
                q = skip(buf, q);
                if (q == buf.size())
                    break;
                if (buf[q] != '\\' || n + 1 >= lines.size()) {
                    ok = false;
                    break;
                }
                buf = lines[++n];
                q = skip(buf, 0);
            }
        } else {
            ok = false;
        }
        if (key != Target)
            continue;
        if (!ok) {
            type = kRegNone;
            data.clear();
        }
        const std::u16string folded = FoldCase(name);
        auto it = std::find_if(
            ref.Values.begin(), ref.Values.end(), [&](const auto& v) { return v.first == folded; });
        if (it == ref.Values.end())
            ref.Values.push_back({ folded, { type, data } });
        else
            it->second = { type, data };
    }
    return ref;
}

// One value as another has it: name, type, data and the lines it stands on.
void ExpectSameValue(const TValue& a, const TValue& b, const std::string& what)
{
    EXPECT_EQ(a.Name, b.Name) << what;
    EXPECT_EQ(a.Type, b.Type) << what;
    EXPECT_EQ(a.Data, b.Data) << what;
    ASSERT_EQ(a.Lines.size(), b.Lines.size()) << what;
    for (std::size_t k = 0; k < a.Lines.size(); ++k) {
        EXPECT_EQ(a.Lines[k].Begin, b.Lines[k].Begin) << what;
        EXPECT_EQ(a.Lines[k].End, b.Lines[k].End) << what;
    }
}

// Both lookups found exactly the same: result, values, their order, data and lines.
void ExpectSameValues(TKeyLookup lookup, const TKeyValues& values, TKeyLookup wholeLookup,
    const TKeyValues& whole, const std::string& what)
{
    ASSERT_EQ(lookup, wholeLookup) << what;
    ASSERT_EQ(values.Values().size(), whole.Values().size()) << what;
    for (std::size_t i = 0; i < whole.Values().size(); ++i) {
        const TValue& b = whole.Values()[i];
        ExpectSameValue(values.Values()[i], b, what + std::to_string(i));
        EXPECT_EQ(values.Find(b.Name), static_cast<int>(i)) << what << i;
    }
}

// The lookup over the file read piece by piece finds exactly what it finds over the whole
// file.
void ExpectSameWhenReadInPieces(const std::string& file, std::u16string_view key, const TKeyValues& whole,
    TKeyLookup lookup, std::size_t pieceSize, std::size_t readSize, const std::string& what)
{
    TPieceReader reader(file, readSize);
    TKeyValues values;
    const TKeyLookup found = FindKey(reader, key, values, pieceSize);
    ExpectSameValues(found, values, lookup, whole,
        what + " pieces " + std::to_string(pieceSize) + "/" + std::to_string(readSize));
}

// Piece by piece, and with every section line decoded, the lookup finds what it finds over
// the whole file.
void ExpectSameInPieces(const std::string& file, std::u16string_view key, const std::string& what)
{
    TKeyValues whole;
    const TKeyLookup lookup = FindKey(file, key, whole);
    TKeyValues decoded;
    const TKeyLookup decodedLookup = FindKeyDecodingEverySection(file, key, decoded);
    ExpectSameValues(decodedLookup, decoded, lookup, whole, what + " every section decoded");
    for (const auto& [pieceSize, readSize] :
        { std::pair<std::size_t, std::size_t> { 1, 1 }, { 5, 2 }, { 16, 16 }, { 64, 7 } })
        ExpectSameWhenReadInPieces(file, key, whole, lookup, pieceSize, readSize, what);
}

void ExpectSameAsReference(const std::string& file, std::u16string_view key, const std::string& what)
{
    ExpectSameInPieces(file, key, what);
    TKeyValues values;
    const TKeyLookup lookup = FindKey(file, key, values);
    if (lookup == TKeyLookup::Unparseable)
        return;
    const TReference ref = ReferenceLookup(file, key);
    ASSERT_EQ(lookup == TKeyLookup::Found, ref.Found) << what << testing::PrintToString(file);
    ASSERT_EQ(values.Values().size(), ref.Values.size()) << what << testing::PrintToString(file);
    for (std::size_t i = 0; i < ref.Values.size(); ++i) {
        const TValue& value = values.Values()[i];
        EXPECT_EQ(FoldCase(value.Name), ref.Values[i].first) << what << i;
        EXPECT_EQ(value.Type, ref.Values[i].second.first) << what << i;
        EXPECT_EQ(value.Data, ref.Values[i].second.second) << what << i;
        // Cutting a value's lines out must leave a file in which the key no longer has it.
        TKeyValues after;
        FindKey(WithoutRanges(file, { value.Lines.begin(), value.Lines.end() }), key, after);
        EXPECT_LT(after.Find(value.Name), 0) << what << i;
    }
    ExpectEachValueFoundAlone(file, key, values, lookup, what);
}

void ExpectEachValueFoundAlone(const std::string& file, std::u16string_view key, const TKeyValues& whole,
    TKeyLookup lookup, const std::string& what)
{
    // With the name given as plain too, names of plain bytes are told from them, and the
    // lines with such names are passed over without being cut into lines first.
    const auto alone = [&](std::u16string_view name, std::size_t pieceSize, bool plain,
                           std::string_view shown) {
        TKeyValues values;
        const std::u16string wanted(name);
        values.KeepOnly([&wanted](std::u16string_view candidate) { return NamesEqual(candidate, wanted); },
            plain ? std::u16string_view(wanted) : std::u16string_view());
        TKeyLookup found = TKeyLookup::NoKey;
        if (pieceSize == 0) {
            found = FindKey(file, key, values);
        } else {
            TPieceReader reader(file, pieceSize);
            found = FindKey(reader, key, values, pieceSize);
        }
        EXPECT_EQ(found, lookup) << what << shown;
        return values;
    };
    for (std::size_t i = 0; i < whole.Size(); ++i) {
        const TValue value = whole.Values()[i];
        const std::pair<std::size_t, bool> ways[] = { { 0, false }, { 0, true }, { 3, true }, { 64, false } };
        for (const auto& [pieceSize, plain] : ways) {
            // Any case of the name finds the one value, as the whole lookup has it.
            const TKeyValues values = alone(FoldCase(value.Name), pieceSize, plain, " alone");
            ASSERT_EQ(values.Size(), 1u) << what << " alone " << i << "/" << pieceSize;
            ExpectSameValue(values.Values()[0], value, what + std::to_string(i));
        }
    }
    EXPECT_EQ(alone(u"no such name \u20ac", 0, false, " no such name").Size(), 0u) << what;
    EXPECT_EQ(alone(u"no such name", 0, true, " no such plain name").Size(), 0u) << what;
}

// Several keys looked up in one pass, over the whole file and read in pieces, find for each
// what a lookup of it alone finds, also with keys given twice (in other case) and a path
// no key can have.
void ExpectFindKeysFindsWhatFindKeyFinds(
    const std::string& file, std::span<const std::u16string> keys, const std::string& what)
{
    std::vector<std::u16string> paths(keys.begin(), keys.end());
    paths.push_back(FoldCase(keys.front()));
    paths.push_back(u"\\A");
    for (std::size_t k = 0; paths.size() < 12; ++k)
        paths.push_back(u"K" + Wide(std::to_string(k)));
    paths.push_back(keys.back());
    std::vector<TKeyValues> values(paths.size() - 1);
    EXPECT_THROW(FindKeys(file, paths, values), std::invalid_argument) << "a table short";
    values.resize(paths.size());
    const std::vector<TKeyLookup> lookups = FindKeys(file, paths, values);
    TPieceReader reader(file, 7);
    std::vector<TKeyValues> inPieces(paths.size());
    const std::vector<TKeyLookup> piecesLookups = FindKeys(reader, paths, inPieces, 16);
    ASSERT_EQ(lookups.size(), paths.size());
    ASSERT_EQ(piecesLookups.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TKeyValues alone;
        const TKeyLookup lookup = FindKey(file, paths[i], alone);
        ExpectSameValues(lookups[i], values[i], lookup, alone, what + "FindKeys " + std::to_string(i) + " ");
        ExpectSameValues(piecesLookups[i], inPieces[i], lookup, alone,
            what + "FindKeys in pieces " + std::to_string(i) + " ");
    }
}

} // namespace Hive::Testing
