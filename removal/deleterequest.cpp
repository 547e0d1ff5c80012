// SPDX-License-Identifier: MIT
#include "deleterequest.h"

#include "restorebundle.h"
#include "tmoebelitem.h"

namespace Removal {

// Copies a listed item's names into a request; the bundle root set here makes the workflow lock
// the prefix and keep a restore bundle, as an empty root skips both.
TDeleteRequest DeleteRequestFor(TItemKind kind, const Catalogue::TMoebelItem& item,
    const std::string& agencyDir, const std::string& importDir)
{
    TDeleteRequest request;
    request.Kind = kind;
    request.BlockName = item.BlockName();
    request.ValueName = item.ValueName();
    request.AgencyDir = agencyDir;
    request.ImportDir = importDir;
    request.DisplayText = item.DisplayText();
    request.BundleRoot = DefaultBundleRoot();
    return request;
}

} // namespace Removal
