// SPDX-License-Identifier: MIT
#pragma once

// The prefixes command, and what a run says when the prefix rule names no single
// installation.

#include "installation.h"
#include "prefixselection.h"
#include "reporter.h"

namespace Cli {

// `prefixes`: every Wine prefix found where Wine and its managers keep them: manager,
// name, folder and what its hive says about the planner. Exit code 0.
int PrefixesCommand(TReporter& reporter);

// Several prefixes hold the planner: they are listed on standard error and the run asks
// for --prefix DIR (exit code 2).
int FailForSeveralPrefixes(const Discovery::TSelection& selection, TReporter& reporter);

// No installation in the prefix used: the message and where the planner was looked for
// (exit code 4).
int FailWithoutInstallation(
    const Discovery::TSelection& selection, const TInstallation& installation, TReporter& reporter);

} // namespace Cli
