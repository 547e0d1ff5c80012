// SPDX-License-Identifier: MIT
#pragma once

#include "itemkind.h"

#include "fileops.h"

#include <string_view>

namespace Removal {

// Delete the item's value from the planner's furniture or gadget list, when key and value
// exist; nothing is ever created. HostRunning when a wineserver runs for the prefix: the
// registry is then left alone, since Wine would write its own copy back.
Platform::TValueRemoval DeleteFurnitureEntry(
    const Platform::TFileSystem& fileSystem, std::string_view valueName);
Platform::TValueRemoval DeleteGadgetEntry(
    const Platform::TFileSystem& fileSystem, std::string_view valueName);

// The planner's registry key that lists the items of kind.
std::string_view EntryKey(TItemKind kind);
// DeleteFurnitureEntry or DeleteGadgetEntry, as kind says.
Platform::TValueRemoval DeleteEntry(
    const Platform::TFileSystem& fileSystem, TItemKind kind, std::string_view valueName);

} // namespace Removal
