// SPDX-License-Identifier: MIT
#pragma once

#include "installation.h"
#include "reporter.h"

#include "deletionplan.h"

#include <vector>

namespace Cli {

Removal::TDeleteRequest RequestFor(const TInstallation& installation, const TListedItem& item);

// The plans of deleting the items in that order (each sees what the ones before it change).
std::vector<Removal::TDeletionPlan> PlanItems(
    const TInstallation& installation, const std::vector<TListedItem>& items);

// `plan ITEM... [--diff]`: what deleting the items in that order would change.
int PlanCommand(
    const TInstallation& installation, const std::vector<TListedItem>& items, bool diff, TReporter& reporter);

} // namespace Cli
