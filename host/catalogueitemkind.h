// SPDX-License-Identifier: MIT
#pragma once

// The two kinds of catalogue item the planner registers, and their names in zorvik-cli's
// output and in restore bundles.

namespace Host {

enum class TItemKind { Furniture, Gadget };

// "furniture" / "gadget"
constexpr const char* KindName(TItemKind kind)
{
    return kind == TItemKind::Furniture ? "furniture" : "gadget";
}

} // namespace Host
