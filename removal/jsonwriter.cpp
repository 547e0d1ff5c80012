// SPDX-License-Identifier: MIT
#include "jsonwriter.h"

namespace Removal {

namespace {

template <typename TJson> void Write(const TJson& value, int indent, std::string& out)
{
    const std::string inner(static_cast<std::size_t>(indent + 1) * 4, ' ');
    const std::string closing(static_cast<std::size_t>(indent) * 4, ' ');
    if (value.is_object()) {
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            out += TJson(it.key()).dump(-1, ' ', false, TJson::error_handler_t::strict);
            out += ": ";
            Write(it.value(), indent + 1, out);
        }
        if (!first)
            out += '\n';
        out += closing;
        out += '}';
    } else if (value.is_array()) {
        out += "[\n";
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            Write(element, indent + 1, out);
        }
        if (!first)
            out += '\n';
        out += closing;
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, TJson::error_handler_t::strict);
    }
}

} // namespace

std::string IndentedJson(const nlohmann::json& document)
{
    std::string out;
    Write(document, 0, out);
    out += '\n';
    return out;
}

std::string IndentedJson(const nlohmann::ordered_json& document)
{
    std::string out;
    Write(document, 0, out);
    out += '\n';
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            if (lead == 0xed)
                high = 0x9f; // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // overlong
            if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace Removal
