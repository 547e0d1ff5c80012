// SPDX-License-Identifier: MIT
// The smaller Win32 services: the language facts, the user-data folder and the command
// line read as UTF-16.
#include "console.h"
#include "langprobe.h"
#include "userdata.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Checks three services against what Windows itself reports: the interface language, the local
// application data folder and the wide command line. The first two compare within this process.
// The third starts the test program again with a filter for the same test, and an environment
// variable tells the child to check its arguments and answer by exit code.
TEST(LanguageWin32, UserInterfaceLanguageDecides)
{
    const auto source = Platform::SystemLanguageSource();
    EXPECT_TRUE(Platform::IsWindowsNT(*source));
    const LANGID user = GetUserDefaultUILanguage();
    const auto languages = source->ResourceLanguages("ntdll.dll");
    ASSERT_TRUE(languages);
    // The user's interface language has to be the last in the list.
    EXPECT_EQ(languages->back(), user);
    EXPECT_EQ(Platform::GetUILanguage(*source), user);
}

TEST(UserDataWin32, BelowLocalApplicationData)
{
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    const std::filesystem::path folder = Platform::UserDataFolder();
    EXPECT_EQ(folder.filename().wstring(), L"Zorvik");
    EXPECT_TRUE(folder.is_absolute());
    // Compares the folders on disk, so a different spelling of the same path still passes.
    EXPECT_TRUE(std::filesystem::equivalent(folder.parent_path(), local));
}

// A child started with a command line in UTF-16 reads its arguments back as UTF-8.
TEST(ConsoleWin32, ArgumentsFromTheWideCommandLine)
{
    // Only the child sees the variable. It exits here and so never starts a child of its own.
    if (const char* expected = std::getenv("ZORVIK_TEST_ARGUMENT")) {
        const auto arguments = Platform::CommandLineArgumentsUtf8(__argc, __argv);
        ASSERT_GE(arguments.size(), 4u);
        // The program and the two gtest options come first, so the quoted text is argument 3.
        std::exit(arguments[3] == expected ? 0 : 3);
    }
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // Beyond the first two characters, U+0141 is missing from CP1252 and U+1F3FA needs a surrogate
    // pair in UTF-16.
    const std::string utf8 = "Sessel \xc3\x84 \xe2\x82\xac \xc5\x81 \xf0\x9f\x8f\xba";
    _putenv_s("ZORVIK_TEST_ARGUMENT", utf8.c_str());
    std::wstring commandLine = std::wstring(L"\"") + self
        + L"\" --gtest_brief=1 --gtest_filter=ConsoleWin32.ArgumentsFromTheWideCommandLine \"Sessel \u00c4 "
          L"\u20ac \u0141 \U0001F3FA\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(CreateProcessW(
        self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // The child has its own copy of the environment by now; an empty value removes the variable
    // here.
    _putenv_s("ZORVIK_TEST_ARGUMENT", "");
    WaitForSingleObject(process.hProcess, 30000);
    // Starts as a failure, in case the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 0u);
}

} // namespace
