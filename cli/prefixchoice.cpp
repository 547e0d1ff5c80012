// SPDX-License-Identifier: MIT
#include "prefixchoice.h"

namespace Cli {

Discovery::TSelection ChoosePrefix(const std::optional<std::string>& prefixOption)
{
#ifdef _WIN32
    // The current user's registry and the machine's drives: the one installation there.
    (void)prefixOption;
    Discovery::TSelection native;
    native.Kind = Discovery::TSelectionKind::Use;
    native.Origin = Discovery::TOrigin::Environment;
    return native;
#else
    return Discovery::SelectPrefix(prefixOption, Discovery::THome::FromEnvironment());
#endif
}

} // namespace Cli
