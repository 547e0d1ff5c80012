// SPDX-License-Identifier: MIT
#pragma once

#include "deleteworkflow.h"
#include "itemkind.h"

#include <string>

namespace Catalogue {
class TMoebelItem;
} // namespace Catalogue

namespace Removal {

// The request to delete a listed item of kind from the planner's directories (each ending
// with a backslash), kept in a restore bundle under DefaultBundleRoot(). The request holds
// copies: it stays valid when the lists are read again. NameInQuestion is left empty (the
// question names the item by its display text); a window that tells alike captions apart
// sets it.
TDeleteRequest DeleteRequestFor(TItemKind kind, const Catalogue::TMoebelItem& item,
    const std::string& agencyDir, const std::string& importDir);

} // namespace Removal
