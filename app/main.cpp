// SPDX-License-Identifier: MIT
#include "programrun.h"
#include "screenshotmode.h"
#include "tmainform.h"

// Runs the program, handing over a hook that arms the screenshot mode.
int main(int argc, char** argv)
{
    return Program::Run(argc, argv, [](TMainForm& window) { Screenshot::ArmFromEnvironment(window); });
}
