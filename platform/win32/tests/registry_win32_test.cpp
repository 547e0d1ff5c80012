// SPDX-License-Identifier: MIT
// The registry accessor as the domain uses it on Windows: TRegistry over HKEY_CURRENT_USER,
// values kept and put back as hive lines, and the refusals while the planner runs.
#include "registry.h"

#include "processprobe.h"
#include "wineserverprobe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace Platform;

// Runs the registry accessor and the value-line functions on a real key that the fixture makes
// anew for each test. Values are planted through the raw handle hkey_ and then read, deleted or
// put back through TRegistry, ReadValueLines, CurrentLinesOfValue and InsertValueLines, which name
// the same key by its path. The planner's folder is set by a free function and outlives a test, so
// the fixture clears it before and after. The last test points it at a folder with a suspended
// process to bring about the refusals.
class RegistryWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        key_ = "Software\\ZorvikTest\\" + std::to_string(GetCurrentProcessId()) + "-" + info->name();
        // Widening byte by byte is enough because the path is plain ASCII.
        wide_ = std::wstring(key_.begin(), key_.end());
        // Removes what an aborted run with the same process id may have left, since
        // RegCreateKeyExW would open that key with its old values.
        RegDeleteTreeW(HKEY_CURRENT_USER, wide_.c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wide_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &hkey_, nullptr),
            ERROR_SUCCESS);
        SetHostProgramFolder("");
    }
    void TearDown() override
    {
        SetHostProgramFolder("");
        RegCloseKey(hkey_);
        RegDeleteTreeW(HKEY_CURRENT_USER, wide_.c_str());
        // RegDeleteKeyW fails on a key that has subkeys, so the shared parent goes only when no
        // other run still has a key below it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZorvikTest");
    }
    void SetText(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ)
    {
        // The size is in bytes and includes the terminating NUL: "Lampe" takes (5 + 1) * 2 = 12.
        ASSERT_EQ(RegSetValueExW(hkey_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }

    TWinePrefix host_ { std::filesystem::path() };
    std::string key_;
    std::wstring wide_;
    HKEY hkey_ = nullptr;
};

TEST_F(RegistryWin32Test, ReadsListsAndDeletes)
{
    SetText(L"Sessel01", L"Sessel \u00c4");
    SetText(L"Lampe:1", L"Lampe");
    TRegistry registry(host_);
    ASSERT_TRUE(registry.OpenKeyReadOnly(key_));
    std::vector<std::string> names;
    registry.GetValueNames(names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(registry.ReadString("Sessel01"), "Sessel \xc4");
    EXPECT_FALSE(registry.DeleteValue("Sessel01")); // opened for reading
    // The same object is opened again, this time for writing, and the delete refused above goes
    // through.
    ASSERT_TRUE(registry.OpenKey(key_));
    EXPECT_TRUE(registry.DeleteValue("Sessel01"));
    EXPECT_FALSE(registry.ValueExists("Sessel01"));
    EXPECT_FALSE(registry.OpenKeyReadOnly(key_ + "\\Missing"));
    EXPECT_EQ(registry.LastFailure(), TRegistryFailure::NoKey);
}

// What a bundle keeps of a value goes back as it was, also lines Wine wrote into a hive
// file on Linux.
TEST_F(RegistryWin32Test, ValueLinesRoundTrip)
{
    // U+00C4 exists in CP1252 and U+0100 does not, so a detour through CP1252 would lose the
    // second.
    SetText(L"Sessel01", L"Sessel \u00c4 \u0100");
    SetText(L"Exp", L"%TEMP%\\x", REG_EXPAND_SZ);
    for (const char* name : { "Sessel01", "Exp" }) {
        SCOPED_TRACE(name);
        const auto lines = ReadValueLines(host_, key_, name);
        ASSERT_TRUE(lines);
        // The given lines say which value is meant; the result is what the registry holds for it
        // now, or nothing once it is deleted.
        EXPECT_EQ(CurrentLinesOfValue(host_, key_, *lines), lines);
        TRegistry registry(host_);
        ASSERT_TRUE(registry.OpenKey(key_));
        ASSERT_TRUE(registry.DeleteValue(name));
        EXPECT_FALSE(CurrentLinesOfValue(host_, key_, *lines));
        InsertValueLines(host_, key_, *lines);
        EXPECT_EQ(CurrentLinesOfValue(host_, key_, *lines), lines);
        EXPECT_THROW(InsertValueLines(host_, key_, *lines), ERegistryError); // already there
    }
    // Both characters are kept as hex escapes of their UTF-16 units, c4 and 100.
    EXPECT_EQ(ReadValueLines(host_, key_, "Sessel01"), "\"Sessel01\"=\"Sessel \\xc4 \\x100\"\n");

    // The subkey Gone does not exist yet, so the insert has to create it. The escape before the b
    // is written with four digits because b is itself a hex digit and would be read as part of a
    // shorter one.
    InsertValueLines(host_, key_ + "\\Gone", "\"Vase01\"=\"Vase \\x00dcbergr\\xf6\\x00dfe\"\n");
    TRegistry registry(host_);
    ASSERT_TRUE(registry.OpenKeyReadOnly(key_ + "\\Gone"));
    // The literal is split for the same reason: in C++ the b and the e would otherwise extend the
    // escapes before them.
    EXPECT_EQ(registry.ReadString("Vase01"),
        "Vase \xdc"
        "bergr\xf6\xdf"
        "e");
    EXPECT_THROW(InsertValueLines(host_, key_, "not a value line\n"), ERegistryError);
}

// While a process runs from the planner's folder, nothing is changed.
TEST_F(RegistryWin32Test, RefusesWhileThePlannerRuns)
{
    SetText(L"Tisch", L"Tisch");
    // Kept from before the process starts, to be put back at the end.
    const auto lines = ReadValueLines(host_, key_, "Tisch");
    ASSERT_TRUE(lines);

    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / (L"zorvik-planner-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path exe = folder / L"Plansmith.exe";
    std::filesystem::copy_file(self, exe, std::filesystem::copy_options::overwrite_existing);
    SetHostProgramFolder(folder.string());
    // Setting the folder is not enough; a process has to run from it.
    EXPECT_FALSE(WineServerRunning(host_));

    TRegistry registry(host_);
    // Opened for writing before the process starts, so the refused delete below shows that the
    // check is made at the call and not just at opening.
    ASSERT_TRUE(registry.OpenKey(key_));
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // The command line has no gtest options, so a copy that ran would go through the whole suite
    // and start further copies. Suspended, it never gets that far.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
        nullptr, nullptr, &startup, &process));
    EXPECT_TRUE(WineServerRunning(host_));
    EXPECT_FALSE(registry.DeleteValue("Tisch"));
    EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
    EXPECT_FALSE(registry.OpenKey(key_));
    EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
    EXPECT_FALSE(registry.DeleteValueOfKey(key_, "Tisch"));
    EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
    EXPECT_TRUE(registry.OpenKeyReadOnly(key_)); // reading goes on
    EXPECT_EQ(registry.ReadString("Tisch"), "Tisch");
    // Deleted past the accessor, so that the insert below cannot fail merely because the value is
    // already there.
    RegDeleteValueW(hkey_, L"Tisch");
    EXPECT_THROW(InsertValueLines(host_, key_, *lines), ERegistryError);
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_FALSE(WineServerRunning(host_));
    // The refusal ends with the process: the same lines that threw above now go in.
    InsertValueLines(host_, key_, *lines);
    EXPECT_TRUE(CurrentLinesOfValue(host_, key_, *lines));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
