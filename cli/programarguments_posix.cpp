// SPDX-License-Identifier: MIT
// Linux: arguments are bytes in the locale's encoding, which is UTF-8 here.
#include "programarguments.h"

namespace Cli {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

void PrepareConsole() { }

bool UsesWinePrefixes()
{
    return true;
}

} // namespace Cli
