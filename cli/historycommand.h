// SPDX-License-Identifier: MIT
#pragma once

#include "installation.h"
#include "reporter.h"

#include <optional>
#include <string>

namespace Cli {

// `history`: the restore bundles of the prefix, newest first.
int HistoryCommand(const TInstallation& installation, TReporter& reporter);

// `restore [ID]`: the named bundle, or the newest one that can still be put back; all or
// nothing, conflicts listed.
int RestoreCommand(
    const TInstallation& installation, const std::optional<std::string>& id, TReporter& reporter);

} // namespace Cli
