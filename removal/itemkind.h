// SPDX-License-Identifier: MIT
#pragma once

namespace Removal {

enum class TItemKind { Furniture, Gadget };

} // namespace Removal
