// SPDX-License-Identifier: MIT
#include "prefixchoice.h"

namespace Cli {

// Passes the option on, even when unset, with the home from the environment.
Discovery::TSelection ChoosePrefix(const std::optional<std::string>& prefixOption)
{
    return Discovery::SelectPrefix(prefixOption, Discovery::THome::FromEnvironment());
}

} // namespace Cli
