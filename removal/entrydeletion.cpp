#include "entrydeletion.h"

#include "plannerkeys.h"

namespace Removal {

Platform::TValueRemoval DeleteFurnitureEntry(
    const Platform::TFileSystem& fileSystem, std::string_view valueName)
{
    return fileSystem.DeleteRegistryValue(Host::kFurnitureKey, valueName);
}

Platform::TValueRemoval DeleteGadgetEntry(const Platform::TFileSystem& fileSystem, std::string_view valueName)
{
    return fileSystem.DeleteRegistryValue(Host::kGadgetsKey, valueName);
}

} // namespace Removal
