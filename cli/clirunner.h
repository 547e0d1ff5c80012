// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli's commands: the command line parsed, the prefix chosen, the command run.

#include "console.h"

#include <QStringList>

namespace Cli {

// arguments as QCoreApplication::arguments() gives them (the program first). Returns the
// exit code (exitcodes.h).
int Run(const QStringList& arguments, TConsole& console);

} // namespace Cli
