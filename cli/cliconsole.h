// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace Cli {

// Where a run writes and how it asks: data on Out, messages on Err (both UTF-8). A
// question is only asked when Interactive (standard input is a terminal).
struct TConsole {
    std::ostream& Out;
    std::ostream& Err;
    bool Interactive = false;
    // One line of the user's answer, without its line end; nothing at end of input.
    std::function<std::optional<std::string>()> ReadLine;
};

} // namespace Cli
