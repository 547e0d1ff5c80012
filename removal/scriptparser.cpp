// SPDX-License-Identifier: MIT
#include "scriptparser.h"

#include "textutil.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace Removal {

namespace {

constexpr std::string_view kFurnTexMarker = "__furntex(\"";
constexpr std::string_view kRoomAddTexMatMarker = "roomaddtexmat(\"";
constexpr std::string_view kTextureSeparator = "\"),\"";
constexpr std::string_view kSurfaceSeparator = "\",";
constexpr std::string_view kEndMarker = "furnend()";

// First occurrence of a needle at or after a position that only ever grows. The answer
// stays right until the position passes it, so a scan that asks again and again reads
// the text once instead of once per question.
class TForwardFind final {
public:
    TForwardFind(std::string_view text, std::string_view needle)
        : text_(text)
        , needle_(needle)
    {
    }

    std::size_t From(std::size_t pos)
    {
        if (!known_ || (at_ != std::string_view::npos && at_ < pos)) {
            at_ = text_.find(needle_, pos);
            known_ = true;
        }
        return at_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    std::size_t at_ = std::string_view::npos;
    bool known_ = false;
};

// The completion comes before the cut, so a long name loses its completion.
std::string CompleteAndCut(std::string_view name, bool complete, std::string_view completion)
{
    std::string stored(name.substr(0, kMaxNameLength));
    if (complete && stored.size() < kMaxNameLength)
        stored.append(completion.substr(0, kMaxNameLength - stored.size()));
    return stored;
}

// How often needle occurs in text, for reserving the name lists: a block of millions of
// references would otherwise hold its list up to twice over while it grows.
std::size_t Occurrences(std::string_view text, std::string_view needle)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

void ExtractWithMarker(
    std::string_view body, std::string_view marker, TScriptBlock& block, const std::function<void()>& progress)
{
    TForwardFind markers(body, marker);
    TForwardFind textureSeparators(body, kTextureSeparator);
    TForwardFind surfaceSeparators(body, kSurfaceSeparator);
    TForwardFind surfaceExtensions(body, ".srf");

    // Each marker gives at most one surface name.
    block.SurfaceNames.reserve(block.SurfaceNames.size() + Occurrences(body, marker));
    std::size_t pos = 0;
    for (std::uint32_t seen = 1;; ++seen) {
        if (progress && seen % kProgressEvery == 0)
            progress();
        const std::size_t found = markers.From(pos);
        if (found == std::string_view::npos)
            return;
        pos = found + marker.size();
        const std::size_t textureEnd = textureSeparators.From(pos);
        // The rest only shrinks, so no later marker can find a separator either.
        if (textureEnd == std::string_view::npos)
            return;
        const std::string_view texture = body.substr(pos, textureEnd - pos);
        pos = textureEnd + kTextureSeparator.size();
        if (!texture.empty()) {
            if (Platform::Contains(texture, ".jpg"))
                block.JpegNames.push_back(CompleteAndCut(texture, false, {}));
            else
                block.BmpNames.push_back(
                    CompleteAndCut(texture, !Platform::Contains(texture, ".bmp"), ".bmp"));
        }
        const std::size_t surfaceEnd = surfaceSeparators.From(pos);
        if (surfaceEnd == std::string_view::npos || surfaceEnd == pos)
            continue;
        // The surface name reaches from pos to its separator; the rest stays at pos.
        const std::string_view surface = body.substr(pos, surfaceEnd - pos);
        const std::size_t extension = surfaceExtensions.From(pos);
        const bool hasExtension = extension != std::string_view::npos && extension + 4 <= surfaceEnd;
        block.SurfaceNames.push_back(CompleteAndCut(surface, !hasExtension, ".srf"));
    }
}

bool StartsWithLower(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (Platform::LowerAscii(text[i]) != lowerPrefix[i])
            return false;
    return true;
}

std::string ReplaceInOnePass(std::string_view search, std::string_view replacement, std::string_view source)
{
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = source.find(search); at != std::string_view::npos; at = source.find(search, from)) {
        out.append(source.substr(from, at - from));
        out.append(replacement);
        from = at + search.size();
    }
    out.append(source.substr(from));
    return out;
}

} // namespace

std::string ReplaceAll(std::string_view search, std::string_view replacement, std::string_view source)
{
    if (search.empty() || source.find(search) == std::string_view::npos)
        return std::string(source);
    if (Platform::Contains(replacement, search))
        return ReplaceInOnePass(search, replacement, source);

    // The current text is out + pending (read from its back) + the unread source. out never
    // holds an occurrence, so the first occurrence of the current text is the first one
    // that ends while bytes are moved into out: exactly the one a search from the start
    // would find. Its replacement is read again next, as a fresh search would read it.
    // Between replacements whole stretches of the source are moved at once: once the last
    // m - 1 bytes of out came straight from the source, an occurrence can only start there
    // or later, so a plain search of the source from that point finds it.
    const std::size_t m = search.size();
    const char last = search.back();
    std::string out;
    out.reserve(source.size());
    std::string pending;
    std::size_t next = 0;
    std::size_t fromSource = 0; // trailing bytes of out copied unchanged from source[.., next)
    for (;;) {
        if (pending.empty() && fromSource + 1 >= m) {
            const std::size_t at = source.find(search, next - (m - 1));
            if (at == std::string_view::npos) {
                out.append(source.substr(next));
                break;
            }
            out.append(source.substr(next, at + m - next));
            out.resize(out.size() - m);
            next = at + m;
            fromSource = 0;
            pending.append(replacement.rbegin(), replacement.rend());
            continue;
        }
        char c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
            fromSource = 0;
        } else if (next < source.size()) {
            c = source[next++];
            ++fromSource;
        } else {
            break;
        }
        out.push_back(c);
        if (c == last && out.size() >= m && std::memcmp(out.data() + out.size() - m, search.data(), m) == 0) {
            out.resize(out.size() - m);
            fromSource = 0;
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    return out;
}

std::string NormaliseLine(std::string_view line)
{
    const std::string_view trimmed = Platform::TrimView(line);
    std::string out;
    out.reserve(trimmed.size());
    for (const char c : trimmed)
        if (c != ' ')
            out.push_back(Platform::LowerAscii(c));
    return out;
}

bool IsBlockHeader(std::string_view line)
{
    const std::string_view trimmed = Platform::TrimView(line);
    if (!StartsWithLower(trimmed, "function "))
        return false;
    const std::string_view rest = Platform::TrimView(trimmed.substr(9));
    return StartsWithLower(rest, "furn") || StartsWithLower(rest, "serv");
}

namespace {

// IsBlockHeader of the line with its TABs as blanks, without making that line: trimming
// takes TABs as it takes blanks, so only the byte after "function" tells them apart.
bool IsBlockHeaderTabsBlanked(std::string_view line)
{
    const std::string_view trimmed = Platform::TrimView(line);
    if (trimmed.size() < 9 || (trimmed[8] != ' ' && trimmed[8] != '\t') || !StartsWithLower(trimmed, "function"))
        return false;
    const std::string_view rest = Platform::TrimView(trimmed.substr(9));
    return StartsWithLower(rest, "furn") || StartsWithLower(rest, "serv");
}

} // namespace

bool IsHeaderLine(std::string_view line)
{
    // Most lines are no header: only one that is one with its TABs blanks is copied.
    if (!IsBlockHeaderTabsBlanked(line))
        return false;
    std::string blanked(line);
    std::replace(blanked.begin(), blanked.end(), '\t', ' ');
    if (!IsBlockHeader(blanked))
        return false;
    const std::string_view rest = Platform::TrimView(Platform::TrimView(blanked).substr(9));
    return rest.find('(') != std::string_view::npos;
}

namespace {

// Whether a line, trimmed, without blanks and lower-cased as the body text takes it,
// starts with the end marker.
bool StartsWithEndMarker(std::string_view line)
{
    std::size_t matched = 0;
    for (const char c : Platform::TrimView(line)) {
        if (c == ' ')
            continue;
        if (Platform::LowerAscii(c) != kEndMarker[matched])
            return false;
        if (++matched == kEndMarker.size())
            return true;
    }
    return false;
}

} // namespace

std::int32_t ParseBlock(const Platform::TTextLines& lines, std::int32_t headerIndex, TScriptBlock& block,
    const std::function<void()>& progress, TBlockParts parts)
{
    const auto count = static_cast<std::int32_t>(lines.size());
    if (headerIndex < 0 || headerIndex >= count)
        return headerIndex < 0 ? 0 : count;

    // A line without "function" has no name; the caller only passes headers, which have it.
    std::string header = Platform::LowerAscii(Platform::TrimView(lines[headerIndex]));
    if (lines.TabsBlanked(static_cast<std::size_t>(headerIndex)))
        std::replace(header.begin(), header.end(), '\t', ' ');
    const std::size_t function = header.find("function");
    block.HeaderName.clear();
    if (function != std::string::npos) {
        const std::string afterFunction = ReplaceAll(" ", "", std::string_view(header).substr(function + 8));
        const std::size_t paren = afterFunction.find('(');
        if (paren != std::string::npos)
            block.HeaderName
                = std::string(Platform::TrimView(std::string_view(afterFunction).substr(0, paren))
                                  .substr(0, kMaxNameLength));
    }

    // The end marker's line first: a line, trimmed, without blanks and lower-cased as the
    // body text takes it, that starts with the marker. The body text is at most the size
    // of the lines before it with a ";" each.
    std::size_t most = 0;
    std::int32_t end = headerIndex + 1;
    for (; end < count; ++end) {
        if (progress && (end - headerIndex) % kProgressEvery == 0)
            progress();
        if (StartsWithEndMarker(lines[end]))
            break;
        most += lines[end].size() + 1;
    }
    if (end == count)
        return count;
    if (parts == TBlockParts::RangeOnly)
        return end + 1;

    // Each line is normalised straight into one buffer made as large as the text can get:
    // a body of millions of lines would otherwise grow to twice its size on the way.
    const std::unique_ptr<char[]> body(new char[most + 1]);
    char* out = body.get();
    for (std::int32_t i = headerIndex + 1; i < end; ++i) {
        if (progress && (i - headerIndex) % kProgressEvery == 0)
            progress();
        const char* const start = out;
        for (const char c : Platform::TrimView(lines[i])) {
            *out = Platform::LowerAscii(c);
            out += c != ' ';
        }
        if (out != start && out[-1] != ';')
            *out++ = ';';
    }
    ExtractAssetRefs(std::string_view(body.get(), static_cast<std::size_t>(out - body.get())), block, progress);
    return end + 1;
}

std::vector<TScriptBlock> CollectBlocks(
    Platform::TTextLines& lines, const std::function<void()>& progress, TBlockParts parts)
{
    std::vector<TScriptBlock> blocks;
    const auto count = static_cast<std::int32_t>(lines.size());
    std::int32_t current = 0;
    std::int32_t examined = 0;
    while (current < count - 1) {
        if (progress && ++examined % kProgressEvery == 0)
            progress();
        const auto index = static_cast<std::size_t>(current);
        lines.BlankTabs(index);
        if (!IsBlockHeaderTabsBlanked(lines[index])) {
            ++current;
            continue;
        }
        TScriptBlock& block = blocks.emplace_back();
        block.FirstLine = current;
        block.EndLine = ParseBlock(lines, current, block, progress, parts);
        current = block.EndLine;
    }
    return blocks;
}

void ExtractAssetRefs(std::string_view bodyText, TScriptBlock& block, const std::function<void()>& progress)
{
    block.SurfaceNames.clear();
    block.BmpNames.clear();
    block.JpegNames.clear();
    ExtractWithMarker(bodyText, kFurnTexMarker, block, progress);
    ExtractWithMarker(bodyText, kRoomAddTexMatMarker, block, progress);
}

} // namespace Removal
