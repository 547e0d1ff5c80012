// SPDX-License-Identifier: MIT
#include "itemheader.h"

#include "textutil.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>

namespace Removal {
namespace {

constexpr std::string_view kFurn = "furn";
constexpr std::string_view kServ = "serv";

// FNV-1a of the name folded as the header names fold it, from a start drawn once a
// process, so that names chosen to share a slot on one run do not on the next.
std::uint64_t FoldedHash(std::string_view name)
{
    static const std::uint64_t start = 14695981039346656037ULL ^ std::random_device()();
    std::uint64_t hash = start;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(Platform::LowerAscii(c));
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool IsLower(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return Platform::LowerAscii(c) == c; });
}

bool IsHeaderFor(std::string_view lowerLine, std::string_view key)
{
    const std::size_t at = lowerLine.find(key);
    if (at == std::string_view::npos)
        return false;
    if (Platform::TrimView(lowerLine.substr(0, at)) != "function")
        return false;
    const std::string_view after = Platform::TrimView(lowerLine.substr(at + key.size()));
    return !after.empty() && after.front() == '(';
}

} // namespace

TItemHeader::TItemHeader(std::string_view blockName)
    : furn_(std::string(kFurn) + Platform::LowerAscii(blockName))
    , serv_(std::string(kServ) + Platform::LowerAscii(blockName))
{
}

bool TItemHeader::IsHeaderLine(std::string_view lowerLine) const
{
    return IsHeaderFor(lowerLine, furn_) || IsHeaderFor(lowerLine, serv_);
}

TItemHeaderSet::TItemHeaderSet(std::size_t count, TNameAt nameAt)
    : nameAt_(std::move(nameAt))
{
    if (count >= UINT32_MAX / 2)
        throw std::length_error("too many items for one header set");
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    slots_.assign(size, 0);
    for (std::uint32_t item = 0; item < count; ++item) {
        const std::string_view name = nameAt_(item);
        std::uint32_t& slot = slots_[SlotOf(name)];
        if (slot != 0)
            continue; // another item's name folds alike
        slot = item + 1;
        longest_ = std::max(longest_, kFurn.size() + name.size());
    }
}

std::size_t TItemHeaderSet::SlotOf(std::string_view name) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(FoldedHash(name)) & mask;; at = (at + 1) & mask)
        if (slots_[at] == 0 || Platform::EqualsIgnoreAsciiCase(nameAt_(slots_[at] - 1), name))
            return at;
}

bool TItemHeaderSet::Contains(std::string_view headerName) const
{
    // Only a name as TItemHeader makes it: its prefix and the block name both lower case.
    const std::string_view prefix = headerName.substr(0, kFurn.size());
    if (prefix != kFurn && prefix != kServ)
        return false;
    const std::string_view name = headerName.substr(kFurn.size());
    if (!IsLower(name))
        return false;
    return slots_[SlotOf(name)] != 0;
}

} // namespace Removal
