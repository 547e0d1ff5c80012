// SPDX-License-Identifier: MIT
#include "tmoebelitem.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Catalogue {

// Builds catalogue items over one run of characters, the value name directly followed by the
// display text, which the two lengths cut into views. An item made from two strings, or copied
// from another, owns that run in its extra part. One made from a pointer only refers to it, so the
// memory behind the pointer must outlive the item.
std::string BlockNameOf(std::string_view valueName)
{
    return std::string(valueName.substr(0, valueName.find(':')));
}

TMoebelItem::TMoebelItem(std::string_view valueName, std::string_view displayText)
{
    std::unique_ptr<char[]>& texts = Extra().Texts;
    // The spare byte is not written: the texts are read by their lengths, not up to a terminator.
    texts = std::make_unique_for_overwrite<char[]>(valueName.size() + displayText.size() + 1);
    std::memcpy(texts.get(), valueName.data(), valueName.size());
    std::memcpy(texts.get() + valueName.size(), displayText.data(), displayText.size());
    Point(texts.get(), valueName.size(), displayText.size());
}

TMoebelItem::TMoebelItem(const char* texts, std::size_t valueLength, std::size_t textLength)
{
    Point(texts, valueLength, textLength);
}

TMoebelItem::TMoebelItem(const TMoebelItem& other)
    : TMoebelItem(other.ValueName(), other.DisplayText())
{
    SetPreviewFile(other.PreviewFile());
}

TMoebelItem& TMoebelItem::operator=(const TMoebelItem& other)
{
    if (this != &other) {
        // The copy comes first, so an allocation that throws leaves this item as it was; the move
        // cannot throw.
        TMoebelItem copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TMoebelItem::~TMoebelItem() = default;

void TMoebelItem::Point(const char* texts, std::size_t valueLength, std::size_t textLength)
{
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (valueLength > kMax || textLength > kMax)
        throw std::length_error("catalogue item text too long");
    texts_ = texts;
    valueLength_ = static_cast<std::uint32_t>(valueLength);
    textLength_ = static_cast<std::uint32_t>(textLength);
}

TMoebelItem::TExtra& TMoebelItem::Extra()
{
    if (!extra_)
        extra_ = std::make_unique<TExtra>();
    return *extra_;
}

const std::string& TMoebelItem::PreviewFile() const
{
    static const std::string kNone;
    return extra_ ? extra_->Preview : kNone;
}

void TMoebelItem::SetPreviewFile(std::string path)
{
    // Clearing a path that was never set allocates nothing.
    if (extra_ || !path.empty())
        Extra().Preview = std::move(path);
}

} // namespace Catalogue
