// SPDX-License-Identifier: MIT
#pragma once

#include "catalogueitemkind.h"

namespace Removal {

using Host::TItemKind;

} // namespace Removal
