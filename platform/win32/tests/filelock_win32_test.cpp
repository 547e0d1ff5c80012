// SPDX-License-Identifier: MIT
// The prefix lock on Windows: shared within the process, exclusive between processes,
// gone when its holder ends.
#include "filelock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using Platform::TExclusiveFileLock;

// Runs this program's Child test in another process: its exit code (0: it got the lock, 1: it did not).
DWORD RunChild(const std::filesystem::path& lockFile)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    _wputenv_s(L"ZORVIK_LOCK_FILE", lockFile.c_str());
    std::wstring commandLine
        = std::wstring(L"\"") + self + L"\" --gtest_brief=1 --gtest_filter=FileLockWin32.Child";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    DWORD code = 99;
    if (CreateProcessW(
            self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    _wputenv_s(L"ZORVIK_LOCK_FILE", L"");
    return code;
}

TEST(FileLockWin32, Child)
{
    const wchar_t* file = _wgetenv(L"ZORVIK_LOCK_FILE");
    if (!file || !*file)
        GTEST_SKIP() << "run by ExclusiveBetweenProcessesSharedWithin";
    std::exit(TExclusiveFileLock::Acquire(file, 0).Held() ? 0 : 1);
}

TEST(FileLockWin32, ExclusiveBetweenProcessesSharedWithin)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / (L"zorvik-lock-" + std::to_wstring(GetCurrentProcessId()));
    const std::filesystem::path lockFile = folder / L"sub" / L"prefix.lock";
    {
        TExclusiveFileLock first = TExclusiveFileLock::Acquire(lockFile, 0);
        ASSERT_TRUE(first.Held());
        TExclusiveFileLock second = TExclusiveFileLock::Acquire(lockFile, 0); // the same process
        EXPECT_TRUE(second.Held());
        EXPECT_EQ(RunChild(lockFile), 1u);
        first.Release();
        EXPECT_EQ(RunChild(lockFile), 1u); // still held by second
        TExclusiveFileLock moved = std::move(second);
        EXPECT_FALSE(second.Held());
        EXPECT_TRUE(moved.Held());
    }
    EXPECT_EQ(RunChild(lockFile), 0u);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
