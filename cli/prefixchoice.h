// SPDX-License-Identifier: MIT
#pragma once

#include "prefixselection.h"

#include <optional>
#include <string>

namespace Cli {

// The prefix a run works on: --prefix DIR (relative to the working folder) when given,
// else $WINEPREFIX, else the one prefix that discovery finds holding the planner.
Discovery::TSelection ChoosePrefix(const std::optional<std::string>& prefixOption);

} // namespace Cli
