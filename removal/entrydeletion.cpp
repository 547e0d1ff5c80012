#include "entrydeletion.h"

#include "plannerkeys.h"
#include "registry.h"

namespace Removal {

namespace {

// The accessor's destructor closes the key and releases the hive on every way out.
void DeleteEntry(const Platform::TWinePrefix& prefix, const char* key, std::string_view valueName)
{
    Platform::TRegistry registry(prefix);
    if (!registry.OpenKey(key))
        return;
    if (registry.ValueExists(valueName))
        registry.DeleteValue(valueName);
    registry.CloseKey();
}

} // namespace

void DeleteFurnitureEntry(const Platform::TWinePrefix& prefix, std::string_view valueName)
{
    DeleteEntry(prefix, Host::kFurnitureKey, valueName);
}

void DeleteGadgetEntry(const Platform::TWinePrefix& prefix, std::string_view valueName)
{
    DeleteEntry(prefix, Host::kGadgetsKey, valueName);
}

} // namespace Removal
