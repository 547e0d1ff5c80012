// SPDX-License-Identifier: MIT
#pragma once

// A text file's lines as spans of its bytes: one buffer for the file and eight bytes a
// line, instead of one string per line. Copies share the buffer and own their spans, so
// the lines before and after a change can be kept side by side for the price of the spans.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Whether any of the eight bytes at bytes is below 14 (CR is 13, LF 10). Exact for every
// byte: no carry crosses from one byte into the next.
inline bool AnyByteBelow14(const char* bytes)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t low7 = word & (kOnes * 0x7f);
    return (~(low7 + kOnes * (0x80 - 14)) & ~word & (kOnes * 0x80)) != 0;
}

// Calls line(offset, length) for each line of text: a line ends at CR, at LF or at CR LF.
// No final line end needed; an empty text has no lines.
template <typename TLine> void ForEachLine(std::string_view text, TLine&& line)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Eight bytes at a time past those that are all above CR.
        while (i + 8 <= size && !AnyByteBelow14(data + i))
            i += 8;
        if (i >= size)
            break;
        const char c = data[i];
        // Every byte above CR is a line's own: one comparison for nearly all bytes.
        if (static_cast<unsigned char>(c) > '\r' || (c != '\r' && c != '\n'))
            continue;
        line(start, i - start);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        line(start, size - start);
}

class TTextLines final {
public:
    TTextLines() = default;
    // Splits bytes by ForEachLine's rule; the lines keep the bytes.
    explicit TTextLines(std::string bytes);
    TTextLines(std::shared_ptr<const std::string> bytes);
    TTextLines(const std::vector<std::string>& lines);
    TTextLines(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }

    // A line's bytes as read, TABs included.
    std::string_view operator[](std::size_t i) const
    {
        return std::string_view(bytes_->data() + spans_[i].Offset, spans_[i].Length & kLengthMask);
    }

    // Marks a line's TABs as blanks: the line reads as before and is saved with blanks.
    void BlankTabs(std::size_t i) { spans_[i].Length |= kTabsBlanked; }
    bool TabsBlanked(std::size_t i) const { return (spans_[i].Length & kTabsBlanked) != 0; }
    // A line as it is saved: its TABs blanks when marked.
    std::string Saved(std::size_t i) const;

    // Drops lines [first, last).
    void Erase(std::size_t first, std::size_t last);

    // The bytes of a save: each line as saved, CR LF after every line.
    std::string JoinCrLf() const;
    // Every line as saved.
    std::vector<std::string> Strings() const;

    // The buffer the lines are spans of (shared by copies).
    const std::shared_ptr<const std::string>& Bytes() const { return bytes_; }

private:
    // Script files are read up to kMaxInputFileSize (256 MiB), so 28 bits hold a length.
    static constexpr std::uint32_t kTabsBlanked = 0x80000000u;
    static constexpr std::uint32_t kLengthMask = 0x7fffffffu;

    struct TSpan {
        std::uint32_t Offset;
        std::uint32_t Length; // with kTabsBlanked
    };

    void Split();

    std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
    std::vector<TSpan> spans_;
};

// Which file a layer over the file system last read lines from, and their bytes while a
// reader still holds them, so that the layer knows lines handed back to it (to be saved)
// are spans of that reading and need not read the file again.
class TLastRead final {
public:
    void Remember(const std::string& file, const TTextLines& lines)
    {
        file_ = file;
        bytes_ = lines.Bytes();
    }

    // The bytes of file's last reading, while held; null otherwise.
    std::shared_ptr<const std::string> Of(const std::string& file) const
    {
        return file == file_ ? bytes_.lock() : nullptr;
    }
    // The same when lines are spans of those bytes.
    std::shared_ptr<const std::string> Of(const std::string& file, const TTextLines& lines) const
    {
        std::shared_ptr<const std::string> last = Of(file);
        return last == lines.Bytes() ? last : nullptr;
    }

private:
    std::string file_;
    std::weak_ptr<const std::string> bytes_;
};

} // namespace Platform
