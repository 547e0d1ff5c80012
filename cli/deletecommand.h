// SPDX-License-Identifier: MIT
#pragma once

#include "installation.h"
#include "reporter.h"

#include <vector>

namespace Cli {

// Deletes the items in order with the delete workflow's steps, one run per item, after one
// question on a terminal (none with yes; without a terminal only with yes). Nothing starts
// while the planner runs. Returns the exit code.
int DeleteCommand(
    TInstallation& installation, const std::vector<TListedItem>& items, bool yes, TReporter& reporter);

} // namespace Cli
