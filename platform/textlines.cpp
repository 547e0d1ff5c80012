// SPDX-License-Identifier: MIT
#include "textlines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Platform {

TTextLines::TTextLines(std::string bytes)
    : bytes_(std::make_shared<const std::string>(std::move(bytes)))
{
    Split();
}

// A null pointer is replaced by an empty buffer, since Split and operator[] dereference bytes_
// without a check.
TTextLines::TTextLines(std::shared_ptr<const std::string> bytes)
    : bytes_(bytes ? std::move(bytes) : std::make_shared<const std::string>())
{
    Split();
}

// The strings are laid end to end with no line ends between them and are not split again, so a
// string that holds a line feed stays one line. {"ab", "", "c"} gives the buffer "abc" and the
// spans (0, 2), (2, 0) and (2, 1).
TTextLines::TTextLines(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size();
    // Checked before the casts below: offsets and lengths must fit 31 bits, because the top bit of
    // a span's Length is the TAB mark.
    if (total > kLengthMask)
        throw std::length_error("text too large");
    std::string bytes;
    bytes.reserve(total);
    spans_.reserve(lines.size());
    for (const std::string& line : lines) {
        spans_.push_back(
            { static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(line.size()) });
        bytes += line;
    }
    bytes_ = std::make_shared<const std::string>(std::move(bytes));
}

TTextLines::TTextLines(std::initializer_list<std::string_view> lines)
    : TTextLines(std::vector<std::string>(lines.begin(), lines.end()))
{
}

void TTextLines::Split()
{
    if (bytes_->size() > kLengthMask)
        throw std::length_error("text too large");
    spans_.clear();
    // A line feed ends every line but the last of a file with LF or CR LF line ends: the
    // spans are made at their size, not grown to twice it and copied.
    std::size_t feeds = 0;
    const char* const end = bytes_->data() + bytes_->size();
    for (const char* at = bytes_->data();; ++at) {
        // After a feed in the last byte, at equals end; the search then covers zero bytes and
        // returns null, which ends the count.
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!at)
            break;
        ++feeds;
    }
    spans_.reserve(feeds + 1);
    ForEachLine(*bytes_, [this](std::size_t offset, std::size_t length) {
        spans_.push_back({ static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length) });
    });
}

std::string TTextLines::Saved(std::size_t i) const
{
    std::string line((*this)[i]);
    // Only the copy changes; the buffer may be shared with other TTextLines.
    if (TabsBlanked(i))
        std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

void TTextLines::Erase(std::size_t first, std::size_t last)
{
    first = std::min(first, spans_.size());
    last = std::clamp(last, first, spans_.size());
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(first),
        spans_.begin() + static_cast<std::ptrdiff_t>(last));
}

std::string TTextLines::JoinCrLf() const
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i)
        total += (*this)[i].size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        // Where this line begins in the output, so that blanking leaves the earlier lines' TABs
        // alone. A blank is as long as a TAB, so the reserved total still holds.
        const std::size_t start = bytes.size();
        bytes += (*this)[i];
        if (TabsBlanked(i))
            std::replace(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\t', ' ');
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> TTextLines::Strings() const
{
    std::vector<std::string> lines;
    lines.reserve(spans_.size());
    for (std::size_t i = 0; i < spans_.size(); ++i)
        lines.push_back(Saved(i));
    return lines;
}

} // namespace Platform
