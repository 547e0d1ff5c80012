// SPDX-License-Identifier: MIT
// Windows: the command line as UTF-16 from the system, so that a name outside the ANSI
// code page arrives whole; output in UTF-8 on a console.
#include "programarguments.h"

#include <windows.h>

#include <shellapi.h>

namespace Cli {

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

} // namespace

std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void PrepareConsole()
{
    // Only a console has a code page; a pipe or a file gets the UTF-8 bytes as they are.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)
        || ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode))
        ::SetConsoleOutputCP(CP_UTF8);
}

bool UsesWinePrefixes()
{
    return false;
}

} // namespace Cli
