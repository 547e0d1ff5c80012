// SPDX-License-Identifier: MIT
// e2e_zorvik <zorvik.exe>: drives the window program as a user does, on the machine's
// installation (under Wine: the prefix holding the sample installation). It starts
// zorvik.exe, finds the main window and its controls by class and identifier, selects the
// first furniture line, presses Delete, answers the question with "Ja", follows the status
// panel's texts (each a step of the run, in the run's order, ending with "OK"), then checks
// that the item's registry value is gone and its line left the list. Then it undoes the
// deletion through the window: the Restore button opens the history dialog (found by its
// class, the run's deletion its first row and selected), its Restore is pressed, the
// question (naming the item) is answered "Ja", the status texts follow ("Restoring ...",
// the steps, "OK"), and the line and the value are back. It closes the window; the caller
// compares the prefix with its copy from before.
#include "tdialogwindow.h"
#include "thistorywindow.h"
#include "tmainwindow.h"
#include "win32util.h"

#include "deletetexts.h"
#include "langprobe.h"
#include "plannerkeys.h"
#include "restore.h"
#include "restorebundle.h"
#include "texts.h"
#include "windowtexts.h"

#include <commctrl.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Win32Ui;

int Fail(const std::string& why)
{
    std::fprintf(stderr, "e2e_zorvik: %s\n", why.c_str());
    return 1;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ComboLine(HWND combo, int index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A control of top by its identifier, however deep it lies.
HWND FindControl(HWND top, int id)
{
    struct TSearch {
        int Id;
        HWND Found;
    } search { id, nullptr };
    EnumChildWindows(
        top,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(data);
            if (GetDlgCtrlID(child) != s->Id)
                return TRUE;
            s->Found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// Polls until find gives a window or ms pass.
template <typename Find> HWND WaitFor(Find find, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (HWND found = find())
            return found;
        Sleep(20);
    }
    return nullptr;
}

// The value names of the furniture key whose data is text.
std::vector<std::wstring> ValuesWithText(const std::wstring& text)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, FromCp1252(Host::kFurnitureKey).c_str(), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        wchar_t data[2048];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueW(
            key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        std::wstring value(data, dataSize / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
        if (value == text)
            names.emplace_back(name, nameLength);
    }
    RegCloseKey(key);
    return names;
}

HWND WaitForShown(const wchar_t* windowClass)
{
    return WaitFor(
        [windowClass] {
            HWND found = FindWindowW(windowClass, nullptr);
            return found && IsWindowVisible(found) ? found : nullptr;
        },
        20000);
}

// Whether a line of the question shows text.
bool QuestionShows(HWND question, const std::wstring& text)
{
    for (int i = 0; i < 10; ++i)
        if (TextOf(GetDlgItem(question, kIdFirstLine + i)).find(text) != std::wstring::npos)
            return true;
    return false;
}

// The status label's texts as they come, until the run's last ("OK" or "Fehler"); empty with
// why when a message came or the run did not end. The label keeps the last run's final
// text (stale) until the next run shows its first.
std::vector<std::wstring> FollowStatus(HWND status, std::string& why, const std::wstring& stale = {})
{
    std::vector<std::wstring> seen;
    const std::wstring done = FromCp1252(Texts::Txt(Texts::TxtDone));
    const std::wstring error = FromCp1252(Texts::Txt(Texts::TxtError));
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        const std::wstring text = TextOf(status);
        if (seen.empty() && text == stale) {
            Sleep(10);
            continue;
        }
        if (!text.empty() && (seen.empty() || seen.back() != text))
            seen.push_back(text);
        if (text == done || text == error)
            return seen;
        if (HWND message = FindWindowW(L"TMeldungsfenster", nullptr); message && IsWindowVisible(message)) {
            why = "a message came: " + ToUtf8(TextOf(GetDlgItem(message, kIdFirstLine)));
            return {};
        }
        Sleep(10);
    }
    why = "the run did not end";
    return {};
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return Fail("usage: e2e_zorvik <zorvik.exe>");
    Texts::SetInterfaceLanguage(Platform::GetUILanguage(*Platform::SystemLanguageSource()));
    const Removal::TDeleteTexts texts = Removal::DeleteTexts(true);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!CreateProcessW(
            argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Fail("zorvik.exe does not start");
    WaitForInputIdle(process.hProcess, 20000);
    HWND main = WaitFor([] { return FindWindowW(L"TMainForm", nullptr); }, 20000);
    if (!main)
        return Fail("no main window");
    HWND combo = FindControl(main, kIdFurnCombo);
    HWND panel = FindControl(main, kIdStatusPanel);
    HWND status = FindControl(main, kIdStatusLabel);
    if (!combo || !status)
        return Fail("the main window lacks its controls");
    if (TextOf(main) != FromCp1252(Texts::kWindowCaption))
        return Fail("the window's caption is " + ToUtf8(TextOf(main)));
    const auto lines = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (lines < 1)
        return Fail("the furniture list is empty");

    // The user picks the first line.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(kIdFurnCombo, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(combo));
    const std::wstring chosen = ComboLine(combo, 0);
    const std::vector<std::wstring> values = ValuesWithText(chosen);
    if (values.size() != 1)
        return Fail("the line " + ToUtf8(chosen) + " is not one registry value's text");
    std::printf("e2e_zorvik: deleting \"%s\" (%s)\n", ToUtf8(chosen).c_str(), ToUtf8(values[0]).c_str());

    PostMessageW(FindControl(main, kIdDelMoebelKnopf), BM_CLICK, 0, 0);
    HWND question = WaitForShown(L"TFragefenster");
    if (!question)
        return Fail("no question");
    if (!QuestionShows(question, chosen))
        return Fail("the question does not name the item");
    PostMessageW(GetDlgItem(question, kIdJa), BM_CLICK, 0, 0);

    // The status texts, as they come; the run's order is the workflow's list of steps.
    const std::vector<std::string> steps { texts.SearchingScripts, texts.DeletingScript,
        texts.DeletingTextures, texts.DeletingPreview, texts.DeletingSurface, texts.DeletingRegistry,
        texts.Done };
    std::string why;
    const std::vector<std::wstring> seen = FollowStatus(status, why);
    if (seen.empty())
        return Fail(why);
    std::size_t next = 0;
    for (const std::wstring& text : seen) {
        std::printf("e2e_zorvik: status \"%s\"\n", ToUtf8(text).c_str());
        while (next < steps.size() && FromCp1252(steps[next]) != text)
            ++next;
        if (next == steps.size())
            return Fail("the status \"" + ToUtf8(text) + "\" is out of the run's order");
    }
    if (seen.empty() || seen.back() != FromCp1252(texts.Done))
        return Fail("the run did not end with its last status");
    // The panel goes once the final hold is over; the list no longer holds the line.
    if (!WaitFor([&] { return IsWindowVisible(panel) ? nullptr : panel; }, 20000))
        return Fail("the status panel stays");
    if (SendMessageW(
            combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()))
        != CB_ERR)
        return Fail("the deleted item is still listed");
    if (!ValuesWithText(chosen).empty())
        return Fail("the registry value is still there");
    if (!IsWindowEnabled(main))
        return Fail("the window stays disabled");

    // Undone through the window: the history opens on the run's deletion.
    PostMessageW(FindControl(main, kIdRestoreKnopf), BM_CLICK, 0, 0);
    HWND history = WaitForShown(L"THistoryForm");
    if (!history)
        return Fail("no history dialog");
    HWND historyList = GetDlgItem(history, kIdHistoryList);
    HWND restore = GetDlgItem(history, kIdHistoryRestore);
    if (!historyList || !restore || !GetDlgItem(history, kIdHistoryClose))
        return Fail("the history dialog lacks its controls");
    if (SendMessageW(historyList, LVM_GETITEMCOUNT, 0, 0) < 1)
        return Fail("the history lists no deletion");
    if (SendMessageW(historyList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) != 0)
        return Fail("the newest deletion is not selected");
    if (!IsWindowEnabled(restore))
        return Fail("Restore is not offered");
    PostMessageW(restore, BM_CLICK, 0, 0);
    question = WaitForShown(L"TFragefenster");
    if (!question)
        return Fail("no question before the restore");
    if (TextOf(GetDlgItem(question, kIdFirstLine)) != FromCp1252(Texts::Txt(Texts::TxtAskRestore)))
        return Fail("the restore's question is " + ToUtf8(TextOf(GetDlgItem(question, kIdFirstLine))));
    if (!QuestionShows(question, L"\"" + chosen + L"\""))
        return Fail("the restore's question does not name the item");
    const std::wstring stale = TextOf(status);
    PostMessageW(GetDlgItem(question, kIdJa), BM_CLICK, 0, 0);
    const std::vector<std::wstring> restoring = FollowStatus(status, why, stale);
    if (restoring.empty())
        return Fail(why);
    for (const std::wstring& text : restoring)
        std::printf("e2e_zorvik: status \"%s\"\n", ToUtf8(text).c_str());
    if (restoring.front() != FromCp1252(Texts::Txt(Texts::TxtRestoring)) || restoring.size() < 3
        || restoring.back() != FromCp1252(texts.Done))
        return Fail("the restore's status texts are not its start, its steps and its end");
    if (!WaitFor([&] { return IsWindowVisible(panel) ? nullptr : panel; }, 20000))
        return Fail("the status panel stays after the restore");
    if (SendMessageW(
            combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(chosen.c_str()))
        == CB_ERR)
        return Fail("the restored item is not listed");
    if (ValuesWithText(chosen).size() != 1)
        return Fail("the registry value did not come back");
    if (!IsWindowEnabled(main))
        return Fail("the window stays disabled after the restore");

    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0)
        return Fail("zorvik.exe does not end");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const auto bundles = Removal::ListBundles(Removal::DefaultBundleRoot());
    if (bundles.empty() || bundles.front().Manifest.State != Removal::TBundleState::Restored)
        return Fail("the run's bundle is not marked restored");
    std::printf("e2e_zorvik: deleted and restored through the window\n");
    return 0;
}
