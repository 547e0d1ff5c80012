// SPDX-License-Identifier: MIT
// The Windows test programs' main: no Qt there. A crash ends the program with its code
// rather than waiting in an error box or a debugger.
#include <gtest/gtest.h>

#include <windows.h>

int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
