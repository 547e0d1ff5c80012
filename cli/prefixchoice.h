// SPDX-License-Identifier: MIT
#pragma once

#include "wineprefix.h"

#include <optional>
#include <string>

namespace Cli {

// The prefix a run works on: --prefix DIR (relative to the working folder) when given,
// else $WINEPREFIX, else ~/.wine (Wine's own rule for an unset or empty variable).
Platform::TWinePrefix ChoosePrefix(const std::optional<std::string>& prefixOption);

} // namespace Cli
