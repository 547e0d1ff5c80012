// SPDX-License-Identifier: MIT
#include "output.h"

#include "jsonwriter.h"
#include "textutil.h"

namespace Cli {

std::string Shown(std::string_view cp1252, bool keepTabs)
{
    // The escapes are ASCII: converting after escaping changes nothing of them.
    return Platform::Cp1252ToUtf8(Platform::VisibleText(cp1252, keepTabs));
}

TJson JsonText(std::string_view cp1252)
{
    return Platform::Cp1252ToUtf8(cp1252);
}

TJson JsonUtf8(std::string_view bytes)
{
    if (Removal::IsValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The longest well-formed character starting here, else one byte replaced.
        std::size_t length = 0;
        for (std::size_t n = 1; n <= 4 && at + n <= bytes.size() && length == 0; ++n)
            if (Removal::IsValidUtf8(bytes.substr(at, n)))
                length = n;
        if (length == 0) {
            text += "\xef\xbf\xbd";
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

} // namespace Cli
