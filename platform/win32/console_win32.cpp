// SPDX-License-Identifier: MIT
#include "console.h"

#include "widestring.h"

#include <windows.h>

#include <shellapi.h>

namespace Platform {

std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!wide) {
        // Without the wide command line the ANSI one is all there is.
        for (int i = 0; i < argc; ++i)
            arguments.emplace_back(argv[i] ? argv[i] : "");
        return arguments;
    }
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(Win32::Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

TUtf8Console::TUtf8Console()
{
    DWORD mode = 0;
    // Only a console has a code page to set; a redirected stdout takes the bytes as written.
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        return;
    const UINT previous = GetConsoleOutputCP();
    if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        previousCodePage_ = previous;
}

TUtf8Console::~TUtf8Console()
{
    if (previousCodePage_ != 0)
        SetConsoleOutputCP(previousCodePage_);
}

} // namespace Platform
