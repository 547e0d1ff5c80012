// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli's commands: the command line parsed, the prefix chosen, the command run.

#include "cliconsole.h"

#include <string>
#include <vector>

namespace Cli {

// arguments: UTF-8, without the program's name. Returns the exit code (exitcodes.h).
int Run(const std::vector<std::string>& arguments, TConsole& console);

} // namespace Cli
