// SPDX-License-Identifier: MIT
#include "processprobe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

using namespace Platform::Win32;

// Checks how the probe decides that a process runs from inside a folder. The table feeds folder
// and executable pairs to ExecutableInside, each folder going through ComparableFolder first. The
// next test hands ProcessRunsInside a made-up process list, so only the conversion and the
// comparison count. The last one leaves the list out and looks for a real, suspended copy of the
// test program.
struct TInsideCase {
    const char* Name;
    const wchar_t* Folder; // as the planner's PathName gives it
    const wchar_t* Executable;
    bool Inside;
};

// The false rows guard the edges. Plansmith2\Plansmith.exe starts with the same characters as the
// folder Plansmith, so a prefix match that does not stop at a separator would accept it. Relative,
// drive-relative and empty folders must match nothing.
const TInsideCase kInsideCases[] = {
    { "Direct", L"C:\\Programme\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "Deeper", L"C:\\Programme\\Plansmith", L"C:\\Programme\\Plansmith\\bin\\x64\\helper.exe", true },
    { "CaseIgnored", L"c:\\programme\\PLANSMITH", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "UmlautCaseIgnored", L"C:\\Programme\\\u00c4rger", L"C:\\Programme\\\u00e4rger\\a.exe", true },
    { "TrailingSeparator", L"C:\\Programme\\Plansmith\\", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "ForwardSlashes", L"C:/Programme/Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "DoubledSeparators", L"C:\\Programme\\\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "DotDot", L"C:\\Programme\\Andere\\..\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "LongPathForm", L"\\\\?\\C:\\Programme\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", true },
    { "Share", L"\\\\server\\share\\Plansmith", L"\\\\server\\share\\Plansmith\\Plansmith.exe", true },
    { "SiblingWithLongerName", L"C:\\Programme\\Plansmith", L"C:\\Programme\\Plansmith2\\Plansmith.exe",
        false },
    { "Parent", L"C:\\Programme\\Plansmith", L"C:\\Programme\\Plansmith.exe", false },
    { "OtherDrive", L"C:\\Programme\\Plansmith", L"D:\\Programme\\Plansmith\\Plansmith.exe", false },
    { "Relative", L"Programme\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", false },
    { "DriveRelative", L"C:Programme\\Plansmith", L"C:\\Programme\\Plansmith\\Plansmith.exe", false },
    { "Empty", L"", L"C:\\Programme\\Plansmith\\Plansmith.exe", false },
};

TEST(ProcessProbe, ExecutableInsideTheFolder)
{
    for (const auto& c : kInsideCases)
        EXPECT_EQ(ExecutableInside(c.Executable, ComparableFolder(c.Folder)), c.Inside) << c.Name;
}

TEST(ProcessProbe, FolderGivenInCp1252)
{
    // The list holds UTF-16 paths while the folder arrives as CP1252 bytes, so byte e4 has to
    // become U+00E4 before the two can match.
    const auto running = [] { return std::vector<std::wstring> { L"C:\\Programme\\Pl\u00e4ne\\P.exe" }; };
    EXPECT_TRUE(ProcessRunsInside("C:\\Programme\\Pl\xe4ne", running));
    // The umlaut is not folded to its base letter.
    EXPECT_FALSE(ProcessRunsInside("C:\\Programme\\Plane", running));
    EXPECT_FALSE(ProcessRunsInside("", running));
}

// A process started from a copy of this program inside a folder is seen there while it
// exists, and not in a folder beside it.
TEST(ProcessProbe, SeesARunningProcessByItsExecutable)
{
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps test runs at the same time out of each other's folders.
    const std::filesystem::path root
        = std::filesystem::path(temp) / (L"zorvik-probe-" + std::to_wstring(GetCurrentProcessId()));
    const std::filesystem::path planner = root / L"Plansmith";
    std::filesystem::create_directories(planner / L"bin");
    std::filesystem::create_directories(root / L"Plansmith2");
    const std::filesystem::path exe = planner / L"bin" / L"planner.exe";
    std::filesystem::copy_file(self, exe, std::filesystem::copy_options::overwrite_existing);

    const std::string plannerFolder = planner.string();
    // The copy is on disk but not started, so the file alone must not count.
    EXPECT_FALSE(ProcessRunsInside(plannerFolder));

    std::wstring commandLine = L"\"" + exe.wstring() + L"\" --gtest_list_tests";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // Suspended, the copy neither runs nor exits by itself, so it is there for all three checks
    // below.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
        nullptr, nullptr, &startup, &process));
    EXPECT_TRUE(ProcessRunsInside(plannerFolder));
    EXPECT_TRUE(ProcessRunsInside(root.string()));
    EXPECT_FALSE(ProcessRunsInside((root / L"Plansmith2").string()));

    TerminateProcess(process.hProcess, 1);
    // TerminateProcess only asks for the end. Without the wait the process could still be listed
    // below, and its executable could not be removed.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_FALSE(ProcessRunsInside(plannerFolder));

    std::error_code ignored;
    // With the error code a failed clean-up does not throw and so does not fail the test.
    std::filesystem::remove_all(root, ignored);
}

} // namespace
