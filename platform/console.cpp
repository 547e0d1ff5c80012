// SPDX-License-Identifier: MIT
#include "console.h"

namespace Platform {

std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv)
{
    std::vector<std::string> arguments;
    // A null entry becomes an empty string, so later arguments keep their positions; an argc of 0
    // gives an empty list.
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

TUtf8Console::TUtf8Console() = default;

TUtf8Console::~TUtf8Console() = default;

} // namespace Platform
