// SPDX-License-Identifier: MIT
#include "itemheader.h"

#include "textutil.h"

namespace Removal {
namespace {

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
    : furn_("furn" + Platform::LowerAscii(blockName))
    , serv_("serv" + Platform::LowerAscii(blockName))
{
}

bool TItemHeader::IsHeaderLine(std::string_view lowerLine) const
{
    return IsHeaderFor(lowerLine, furn_) || IsHeaderFor(lowerLine, serv_);
}

} // namespace Removal
