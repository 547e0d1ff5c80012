#pragma once

#include "wineprefix.h"

#include <string_view>

namespace Removal {

// Delete the item's value from the planner's furniture or gadget list, when key and value
// exist; nothing is ever created.
void DeleteFurnitureEntry(const Platform::TWinePrefix& prefix, std::string_view valueName);
void DeleteGadgetEntry(const Platform::TWinePrefix& prefix, std::string_view valueName);

} // namespace Removal
