// SPDX-License-Identifier: MIT
#pragma once

// The program from its command line to the end of its event loop: everything main does,
// so that a measuring harness starts the window by the very same path.

#include <functional>

class TMainForm;

namespace Program {

// Called once, right after the main window is first shown and before the event loop runs.
using TShownHook = std::function<void(TMainForm&)>;

// Parses the command line (--help and --version need no display), creates the
// application, picks the prefix, builds the windows, starts the main window up, shows it,
// calls shown and runs the event loop. Returns the process's exit code.
int Run(int argc, char** argv, const TShownHook& shown);

} // namespace Program
