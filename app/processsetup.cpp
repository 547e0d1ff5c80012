// SPDX-License-Identifier: MIT
#include "processsetup.h"

#include <csignal>

namespace ProcessSetup {

// Sets SIGXFSZ to ignored for the whole process, with an empty mask and no flags.
void IgnoreFileSizeSignal()
{
    struct sigaction action { };
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace ProcessSetup
