// SPDX-License-Identifier: MIT
#pragma once

// JSON documents as this program has always written them: four blanks a level, one
// member or element a line, an empty object or array on two lines, text as UTF-8 with
// only the characters JSON requires escaped. Restore bundles and zorvik-cli --json both
// write this form, so files and documents of earlier versions compare equal byte for
// byte.

#include <nlohmann/json.hpp>

#include <string>

namespace Removal {

// The document followed by a line end. Strings must be valid UTF-8.
std::string IndentedJson(const nlohmann::json& document);
std::string IndentedJson(const nlohmann::ordered_json& document);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF): what a JSON string may hold.
bool IsValidUtf8(std::string_view bytes);

} // namespace Removal
