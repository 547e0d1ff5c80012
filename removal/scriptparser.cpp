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

// line lower-cased and without blanks, written at out (room for line's size); returns the
// end of what it wrote. Eight bytes at a time where they hold no blank, letters lowered
// in place: body lines are mostly lower-case text without blanks.
char* NormaliseInto(std::string_view line, char* out)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    const char* in = line.data();
    const char* const end = in + line.size();
    for (; end - in >= 8; in += 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        // Per byte, with no carry into the next: a blank's low seven bits are 0x20 and
        // its high bit clear; a capital's low seven bits lie in 'A'..'Z', high bit clear.
        const std::uint64_t low7 = word & (kOnes * 0x7f);
        const std::uint64_t blanks = ~((low7 ^ (kOnes * 0x20)) + kOnes * 0x7f) & ~word & kHigh;
        if (blanks != 0) {
            for (int i = 0; i < 8; ++i) {
                *out = Platform::LowerAscii(in[i]);
                out += in[i] != ' ';
            }
            continue;
        }
        const std::uint64_t capitals
            = (low7 + kOnes * (0x80 - 'A')) & ~(low7 + kOnes * (0x80 - 'Z' - 1)) & ~word & kHigh;
        word |= capitals >> 2;
        std::memcpy(out, &word, sizeof word);
        out += 8;
    }
    for (; in < end; ++in) {
        *out = Platform::LowerAscii(*in);
        out += *in != ' ';
    }
    return out;
}

// A body text at hand as a whole (ExtractAssetRefs).
class TWholeText final {
public:
    explicit TWholeText(std::string_view text)
        : text_(text)
    {
    }

    std::size_t Find(std::string_view needle, std::size_t pos) const
    {
        return Platform::FindBytes(text_, needle, pos);
    }
    std::string_view View(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }
    void Release(std::size_t) { }

private:
    std::string_view text_;
};

// A block's body text made from its lines as the extraction reads on, a piece of lines at
// a time: each line normalised (trimmed, ASCII lower-cased, blanks removed) with a ";"
// after it unless it ends with one or is empty. The text before the extraction's position
// is dropped as it moves on, so a body of millions of lines is never held whole; one line
// is always made whole, however long.
class TLinesText final {
public:
    TLinesText(const Platform::TTextLines& lines, std::int32_t first, std::int32_t end,
        const std::function<void()>& progress)
        : lines_(lines)
        , next_(first)
        , end_(end)
        , progress_(progress)
    {
    }

    // Where needle first occurs at or after pos (never before the position released).
    std::size_t Find(std::string_view needle, std::size_t pos)
    {
        std::size_t from = pos;
        for (;;) {
            const std::size_t at = Platform::FindBytes(text_, needle, from - base_);
            if (at != std::string_view::npos)
                return base_ + at;
            // An occurrence across the end of the text made so far starts in its last bytes.
            const std::size_t made = base_ + text_.size();
            if (!More())
                return std::string_view::npos;
            if (made + 1 > needle.size())
                from = std::max(from, made + 1 - needle.size());
        }
    }

    // Text Find has made, at or after the position released.
    std::string_view View(std::size_t from, std::size_t to) const
    {
        return std::string_view(text_).substr(from - base_, to - from);
    }

    // Nothing before pos is asked for again.
    void Release(std::size_t pos)
    {
        const std::size_t done = pos - base_;
        if (done >= kPiece && done * 2 > text_.size()) {
            text_.erase(0, done);
            base_ = pos;
        }
    }

    // Whether a line made so far holds the needle watched: a marker holds no ";", so it
    // never reaches over a line's end into the next line.
    void Watch(std::string_view needle) { watched_ = needle; }
    bool Held() const { return held_; }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    static constexpr std::size_t kRoom = 4 * 1024; // for the line that ends a piece

    // Appends lines until a piece is made; false when no line is left.
    bool More()
    {
        if (next_ >= end_)
            return false;
        const std::size_t start = text_.size();
        // The text is sized for a piece and its last line ahead and cut to what was made
        // after: a line is written into room already there, not grown into line by line.
        std::size_t used = start;
        while (next_ < end_ && used - start < kPiece) {
            if (progress_ && ++made_ % kProgressEvery == 0)
                progress_();
            const std::string_view line = Platform::TrimView(lines_[static_cast<std::size_t>(next_++)]);
            if (text_.size() - used < line.size() + 1)
                text_.resize(used + std::max(line.size() + 1, kPiece + kRoom));
            char* const lineStart = text_.data() + used;
            char* out = NormaliseInto(line, lineStart);
            if (out != lineStart && out[-1] != ';')
                *out++ = ';';
            used = static_cast<std::size_t>(out - text_.data());
        }
        text_.resize(used);
        if (!watched_.empty() && !held_
            && std::string_view(text_).substr(start).find(watched_) != std::string_view::npos)
            held_ = true;
        return true;
    }

    const Platform::TTextLines& lines_;
    std::int32_t next_;
    std::int32_t end_;
    const std::function<void()>& progress_;
    std::string text_; // the body text from base_ on
    std::size_t base_ = 0;
    std::uint32_t made_ = 0;
    std::string_view watched_;
    bool held_ = false;
};

// First occurrence of a needle at or after a position that only ever grows. The answer
// stays right until the position passes it, so a scan that asks again and again reads
// the text once instead of once per question.
template <typename TText> class TForwardFind final {
public:
    TForwardFind(TText& text, std::string_view needle)
        : text_(text)
        , needle_(needle)
    {
    }

    std::size_t From(std::size_t pos)
    {
        if (!known_ || (at_ != std::string_view::npos && at_ < pos)) {
            at_ = text_.Find(needle_, pos);
            known_ = true;
        }
        return at_;
    }

private:
    TText& text_;
    std::string_view needle_;
    std::size_t at_ = std::string_view::npos;
    bool known_ = false;
};

// Whether a needle lies wholly inside [pos, end) of made text, for positions and ends that
// only ever grow: the first occurrence at or after pos is kept, and the text between pos
// and the end is searched once however often it is asked about. It never reads past the
// end it is given, so it does not make the rest of a body text.
template <typename TText> class TBoundedFind final {
public:
    TBoundedFind(TText& text, std::string_view needle)
        : text_(text)
        , needle_(needle)
    {
    }

    bool Within(std::size_t pos, std::size_t end)
    {
        if (at_ != std::string_view::npos && at_ < pos)
            at_ = std::string_view::npos;
        if (at_ == std::string_view::npos) {
            std::size_t from = pos;
            if (searched_ + 1 > needle_.size())
                from = std::max(from, searched_ + 1 - needle_.size());
            if (end > from) {
                const std::size_t found = Platform::FindBytes(text_.View(from, end), needle_, 0);
                if (found != std::string_view::npos)
                    at_ = from + found;
            }
            searched_ = std::max(searched_, at_ != std::string_view::npos ? at_ + needle_.size() - 1 : end);
        }
        return at_ != std::string_view::npos && at_ + needle_.size() <= end;
    }

private:
    TText& text_;
    std::string_view needle_;
    std::size_t at_ = std::string_view::npos;
    std::size_t searched_
        = 0; // every occurrence that starts before this less the needle's size but one is known
};

// The names a block's body text references, kind by kind in the order found, each
// numbered in one table of the distinct names that the block's three lists share: a body
// of millions of references to a few thousand names makes a few thousand strings. Names
// are numbered a batch at a time (TNameSet::InsertAll).
class TFoundNames final {
public:
    // The completion comes before the cut, so a long name loses its completion.
    void AddSurface(std::string_view name, bool complete) { Add(kSurface, name, complete, ".srf"); }
    void AddJpeg(std::string_view name) { Add(kJpeg, name, false, {}); }
    void AddBmp(std::string_view name, bool complete) { Add(kBmp, name, complete, ".bmp"); }

    // At most this many names of a kind can come: a huge body's lists are then made at
    // that size once they pass a million, not copied on each doubling. Only what is
    // written of the buffer takes memory.
    void ExpectAtMost(std::size_t names) { most_ = names; }

    void MoveTo(TScriptBlock& block)
    {
        Flush();
        block.SurfaceNames = TNameList(table_, std::move(ids_[kSurface]));
        block.JpegNames = TNameList(table_, std::move(ids_[kJpeg]));
        block.BmpNames = TNameList(table_, std::move(ids_[kBmp]));
    }

private:
    enum : std::uint8_t { kSurface, kJpeg, kBmp };
    static constexpr std::size_t kBatch = 64;
    static constexpr std::size_t kLargeList = std::size_t { 1 } << 20;

    void Add(std::uint8_t kind, std::string_view name, bool complete, std::string_view completion)
    {
        char* stored = bytes_ + pending_ * kMaxNameLength;
        const std::string_view cut = name.substr(0, kMaxNameLength);
        std::memcpy(stored, cut.data(), cut.size());
        std::size_t size = cut.size();
        if (complete && size < kMaxNameLength) {
            const std::string_view added = completion.substr(0, kMaxNameLength - size);
            std::memcpy(stored + size, added.data(), added.size());
            size += added.size();
        }
        names_[pending_] = std::string_view(stored, size);
        kinds_[pending_] = kind;
        if (++pending_ == kBatch)
            Flush();
    }

    void Flush()
    {
        if (pending_ == 0)
            return;
        // The table is made with the first name, so a block without names makes none.
        if (!table_)
            table_ = std::make_shared<TNameSet>();
        std::uint32_t numbers[kBatch];
        table_->InsertAll(names_, pending_, numbers);
        for (std::vector<std::uint32_t>& ids : ids_)
            if (ids.capacity() - ids.size() < pending_) {
                std::size_t grown = std::max(ids.capacity() * 2, kBatch);
                if (grown >= kLargeList && most_ > grown)
                    grown = most_;
                ids.reserve(grown);
            }
        for (std::size_t i = 0; i < pending_; ++i)
            ids_[kinds_[i]].push_back(numbers[i]);
        pending_ = 0;
    }

    TNameList::TTable table_;
    std::vector<std::uint32_t> ids_[3];
    char bytes_[kBatch * kMaxNameLength];
    std::string_view names_[kBatch];
    std::uint8_t kinds_[kBatch];
    std::size_t pending_ = 0;
    std::size_t most_ = 0;
};

template <typename TText>
void ExtractWithMarker(
    TText& body, std::string_view marker, TFoundNames& found, const std::function<void()>& progress)
{
    TForwardFind<TText> markers(body, marker);
    TForwardFind<TText> textureSeparators(body, kTextureSeparator);
    TForwardFind<TText> surfaceSeparators(body, kSurfaceSeparator);
    TBoundedFind<TText> surfaceExtensions(body, ".srf");

    std::size_t pos = 0;
    for (std::uint32_t seen = 1;; ++seen) {
        if (progress && seen % kProgressEvery == 0)
            progress();
        body.Release(pos);
        const std::size_t at = markers.From(pos);
        if (at == std::string_view::npos)
            return;
        pos = at + marker.size();
        const std::size_t textureEnd = textureSeparators.From(pos);
        // The rest only shrinks, so no later marker can find a separator either.
        if (textureEnd == std::string_view::npos)
            return;
        const std::string_view texture = body.View(pos, textureEnd);
        pos = textureEnd + kTextureSeparator.size();
        if (!texture.empty()) {
            if (Platform::Contains(texture, ".jpg"))
                found.AddJpeg(texture);
            else
                found.AddBmp(texture, !Platform::Contains(texture, ".bmp"));
        }
        const std::size_t surfaceEnd = surfaceSeparators.From(pos);
        if (surfaceEnd == std::string_view::npos || surfaceEnd == pos)
            continue;
        // The surface name reaches from pos to its separator; the rest stays at pos.
        found.AddSurface(body.View(pos, surfaceEnd), !surfaceExtensions.Within(pos, surfaceEnd));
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
    std::string out(trimmed.size(), '\0');
    out.resize(static_cast<std::size_t>(NormaliseInto(trimmed, out.data()) - out.data()));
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
    if (trimmed.size() < 9 || (trimmed[8] != ' ' && trimmed[8] != '\t')
        || !StartsWithLower(trimmed, "function"))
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

namespace {

// ParseBlock, the header line read with its TABs as blanks when headerTabsBlanked.
std::int32_t ParseBlockAt(const Platform::TTextLines& lines, std::int32_t headerIndex, TScriptBlock& block,
    const std::function<void()>& progress, TBlockParts parts, bool headerTabsBlanked)
{
    const auto count = static_cast<std::int32_t>(lines.size());
    if (headerIndex < 0 || headerIndex >= count)
        return headerIndex < 0 ? 0 : count;

    // A line without "function" has no name; the caller only passes headers, which have it.
    std::string header = Platform::LowerAscii(Platform::TrimView(lines[headerIndex]));
    if (headerTabsBlanked)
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
    // body text takes it, that starts with the marker. Without one the block keeps no names.
    std::int32_t end = headerIndex + 1;
    for (; end < count; ++end) {
        if (progress && (end - headerIndex) % kProgressEvery == 0)
            progress();
        if (StartsWithEndMarker(lines[static_cast<std::size_t>(end)]))
            break;
    }
    if (end == count)
        return count;
    if (parts == TBlockParts::RangeOnly)
        return end + 1;

    // The body text is made for each marker as the extraction reads on; the second marker
    // is looked for only when a line holds it.
    TFoundNames found;
    // Each reference takes a marker and a texture separator of the body text, which is at
    // most the lines' bytes and a ";" after each; the lines of a block read from a file
    // lie one after the other in its bytes.
    if (end > headerIndex + 1) {
        const std::string_view first = lines[static_cast<std::size_t>(headerIndex + 1)];
        const std::string_view last = lines[static_cast<std::size_t>(end - 1)];
        if (last.data() >= first.data()) {
            const auto text = static_cast<std::size_t>(last.data() + last.size() - first.data())
                + static_cast<std::size_t>(end - headerIndex - 1);
            found.ExpectAtMost(2 * (text / (kFurnTexMarker.size() + kTextureSeparator.size()) + 1));
        }
    }
    bool roomMarkers = false;
    {
        TLinesText body(lines, headerIndex + 1, end, progress);
        body.Watch(kRoomAddTexMatMarker);
        ExtractWithMarker(body, kFurnTexMarker, found, progress);
        roomMarkers = body.Held();
    }
    if (roomMarkers) {
        TLinesText body(lines, headerIndex + 1, end, progress);
        ExtractWithMarker(body, kRoomAddTexMatMarker, found, progress);
    }
    found.MoveTo(block);
    return end + 1;
}

// CollectBlocks, marking the TABs of the lines it examines in marked when there is one.
std::vector<TScriptBlock> CollectBlocksIn(const Platform::TTextLines& lines, Platform::TTextLines* marked,
    const std::function<void()>& progress, TBlockParts parts)
{
    std::vector<TScriptBlock> blocks;
    const auto count = static_cast<std::int32_t>(lines.size());
    std::int32_t current = 0;
    std::int32_t examined = 0;
    while (current < count - 1) {
        if (progress && ++examined % kProgressEvery == 0)
            progress();
        const auto index = static_cast<std::size_t>(current);
        if (marked)
            marked->BlankTabs(index);
        if (!IsBlockHeaderTabsBlanked(lines[index])) {
            ++current;
            continue;
        }
        TScriptBlock& block = blocks.emplace_back();
        block.FirstLine = current;
        block.EndLine = ParseBlockAt(lines, current, block, progress, parts, true);
        current = block.EndLine;
    }
    return blocks;
}

} // namespace

std::int32_t ParseBlock(const Platform::TTextLines& lines, std::int32_t headerIndex, TScriptBlock& block,
    const std::function<void()>& progress, TBlockParts parts)
{
    const bool blanked = headerIndex >= 0 && static_cast<std::size_t>(headerIndex) < lines.size()
        && lines.TabsBlanked(static_cast<std::size_t>(headerIndex));
    return ParseBlockAt(lines, headerIndex, block, progress, parts, blanked);
}

std::vector<TScriptBlock> CollectBlocks(
    Platform::TTextLines& lines, const std::function<void()>& progress, TBlockParts parts)
{
    return CollectBlocksIn(lines, &lines, progress, parts);
}

std::vector<TScriptBlock> CollectBlockRanges(const Platform::TTextLines& lines)
{
    return CollectBlocksIn(lines, nullptr, {}, TBlockParts::RangeOnly);
}

void ExtractAssetRefs(std::string_view bodyText, TScriptBlock& block, const std::function<void()>& progress)
{
    TWholeText body(bodyText);
    TFoundNames found;
    ExtractWithMarker(body, kFurnTexMarker, found, progress);
    ExtractWithMarker(body, kRoomAddTexMatMarker, found, progress);
    found.MoveTo(block);
}

} // namespace Removal
