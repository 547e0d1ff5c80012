// SPDX-License-Identifier: MIT
#include "output.h"

#include "jsonwriter.h"
#include "textutil.h"

#include <cstdio>

namespace Cli {

std::string Shown(std::string_view cp1252, bool keepTabs)
{
    std::string shown;
    shown.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t code = Platform::Cp1252ToUnicode(byte);
        if ((code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) || (keepTabs && byte == '\t')) {
            shown += Platform::Cp1252ToUtf8(std::string_view(&c, 1));
            continue;
        }
        switch (byte) {
        case '\t':
            shown += "\\t";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
        }
    }
    return shown;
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
