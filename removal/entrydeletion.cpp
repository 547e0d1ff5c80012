// SPDX-License-Identifier: MIT
#include "entrydeletion.h"

#include "plannerkeys.h"

namespace Removal {

// Turns an item kind into its registry list key and leaves the deletion to the file system passed
// in, returning its result unchanged, so a TPlanRecorder only records it.
Platform::TValueRemoval DeleteFurnitureEntry(
    const Platform::TFileSystem& fileSystem, std::string_view valueName)
{
    return fileSystem.DeleteRegistryValue(Host::kFurnitureKey, valueName);
}

Platform::TValueRemoval DeleteGadgetEntry(const Platform::TFileSystem& fileSystem, std::string_view valueName)
{
    return fileSystem.DeleteRegistryValue(Host::kGadgetsKey, valueName);
}

std::string_view EntryKey(TItemKind kind)
{
    return kind == TItemKind::Furniture ? Host::kFurnitureKey : Host::kGadgetsKey;
}

// Must choose the same list as EntryKey; in both, any kind but Furniture falls to the gadget key,
// so a new kind needs its own case in each.
Platform::TValueRemoval DeleteEntry(
    const Platform::TFileSystem& fileSystem, TItemKind kind, std::string_view valueName)
{
    return kind == TItemKind::Furniture ? DeleteFurnitureEntry(fileSystem, valueName)
                                        : DeleteGadgetEntry(fileSystem, valueName);
}

} // namespace Removal
