// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Catalogue {

// The part of a registry value name in front of its first ":"; the whole name when it has
// none, so a name that begins with ":" gives an empty block name.
std::string BlockNameOf(std::string_view valueName);

class TItemList;

// One installed catalogue item, attached to its combo-box line. All strings are CP1252.
//
// An item of a list keeps its texts in the list's own blocks, so a list of many items costs
// little more than their texts; an item made on its own keeps a copy of them.
class TMoebelItem final {
public:
    TMoebelItem(std::string_view valueName, std::string_view displayText);
    TMoebelItem(const TMoebelItem& other);
    TMoebelItem& operator=(const TMoebelItem& other);
    TMoebelItem(TMoebelItem&&) noexcept = default;
    TMoebelItem& operator=(TMoebelItem&&) noexcept = default;
    ~TMoebelItem();

    // The registry value's name, as listed; the deletion uses it.
    std::string_view ValueName() const { return { texts_, valueLength_ }; }
    // The value's text: the line's caption.
    std::string_view DisplayText() const { return { texts_ + valueLength_, textLength_ }; }
    // Names the script block and the preview picture.
    std::string_view BlockName() const { return ValueName().substr(0, ValueName().find(':')); }
    // Windows path of the preview once found; empty until then.
    const std::string& PreviewFile() const;
    void SetPreviewFile(std::string path);

private:
    friend class TItemList;
    // An item whose texts (the value name, then the display text) stay elsewhere.
    TMoebelItem(const char* texts, std::size_t valueLength, std::size_t textLength);
    void Point(const char* texts, std::size_t valueLength, std::size_t textLength);

    // What few items have: a preview found, the texts of an item made on its own.
    struct TExtra {
        std::string Preview;
        std::unique_ptr<char[]> Texts;
    };
    TExtra& Extra();

    const char* texts_ = nullptr;
    std::uint32_t valueLength_ = 0;
    std::uint32_t textLength_ = 0;
    std::unique_ptr<TExtra> extra_;
};

} // namespace Catalogue
