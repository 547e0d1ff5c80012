// SPDX-License-Identifier: MIT
#pragma once

// Valve's KeyValues text ("VDF"), as Steam writes libraryfolders.vdf and the app
// manifests: quoted (or bare) keys, each followed by a quoted value or a { } block;
// "//" comments; "\\", "\"", "\n" and "\t" escapes; an optional "[$CONDITION]" after an
// entry. No Debian package parses it, and the grammar is this small.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Discovery::Vdf {

struct TNode {
    std::string Key;
    std::string Value; // empty for a block
    bool IsBlock = false;
    std::vector<TNode> Children;

    // The first child whose key equals key ignoring ASCII case (Steam's own lookup), or null.
    const TNode* Find(std::string_view key) const;
};

// The top-level entries, or nothing when the text is not well formed (an unclosed block
// or string, a key without a value, blocks nested deeper than any Steam file nests them).
std::optional<std::vector<TNode>> Parse(std::string_view text);

} // namespace Discovery::Vdf
