// SPDX-License-Identifier: MIT
#pragma once

#include "installation.h"
#include "reporter.h"

#include <optional>
#include <string>
#include <vector>

namespace Cli {

// `history`: the restore bundles of the prefix, newest first, then the damaged ones with
// the reason.
int HistoryCommand(const TInstallation& installation, TReporter& reporter);

// `restore [ID...]`: the named bundles in one all-or-nothing run; without an ID a restore
// that was cut off, else the newest bundle that can still be put back. Conflicts are
// listed; files another bundle holds name the command that restores both.
int RestoreCommand(
    const TInstallation& installation, const std::vector<std::string>& ids, TReporter& reporter);

} // namespace Cli
