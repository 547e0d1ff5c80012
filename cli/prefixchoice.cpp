// SPDX-License-Identifier: MIT
#include "prefixchoice.h"

#include <filesystem>

namespace Cli {

Platform::TWinePrefix ChoosePrefix(const std::optional<std::string>& prefixOption)
{
    if (!prefixOption)
        return Platform::TWinePrefix::FromEnvironment();
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(*prefixOption, ec);
    return Platform::TWinePrefix(ec ? std::filesystem::path(*prefixOption) : absolute);
}

} // namespace Cli
