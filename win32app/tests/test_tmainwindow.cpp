// SPDX-License-Identifier: MIT
// The Win32 main window as the delete workflow sees it: its controls and their designed
// places, the lists in Windows' own order, the busy state (disabled, hourglass, the status
// panel readable, a close request and a second delete ignored), the question answered
// through its dialog, the status panel centred by the window's outer size, and the lines'
// tips for a mouse and a screen reader.
#include "tmainwindow.h"
#include "tsearchguard.h"

#include "win32util.h"

#include "windowtestsupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>

namespace {

using namespace Win32Ui;
using Removal::TItemKind;

using WindowTest::AccessibleName;
using WindowTest::g_inspect;
using WindowTest::OnTimer;

// Where a control of main stands, in main's client coordinates.
RECT ChildRect(const TMainWindow& main, int id)
{
    RECT rect;
    GetWindowRect(main.Control(id), &rect);
    MapWindowPoints(nullptr, main.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] {};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST(MainWindowTest, ControlsStandAtTheirDesignedPlaces)
{
    TMainWindow main;
    HWND window = main.Handle();
    ASSERT_EQ(WindowDpi(window), 96u);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 492);
    EXPECT_EQ(client.bottom, 433);
    EXPECT_EQ(FindWindowW(L"TMainForm", nullptr), window);
    const RECT tab = ChildRect(main, kIdPageControl);
    EXPECT_EQ(tab.left, 16);
    EXPECT_EQ(tab.top, 40);
    EXPECT_EQ(tab.right - tab.left, 460);
    const RECT ok = ChildRect(main, kIdOKKnopf);
    EXPECT_EQ(ok.left, 344);
    EXPECT_EQ(ok.top, 396);
    // Restore… at the tabs' left edge, in line with the close button and as large.
    const RECT restore = ChildRect(main, kIdRestoreKnopf);
    EXPECT_EQ(restore.left, tab.left);
    EXPECT_EQ(restore.top, ok.top);
    EXPECT_EQ(restore.right - restore.left, ok.right - ok.left);
    EXPECT_EQ(restore.bottom - restore.top, ok.bottom - ok.top);
    EXPECT_EQ(TextOf(main.Control(kIdRestoreKnopf)), L"Wiederherstellen\u2026");
    EXPECT_EQ(TextOf(main.Control(kIdOKKnopf)), L"Schlie\u00dfen");
    EXPECT_EQ(GetNextDlgTabItem(window, main.Control(kIdRestoreKnopf), FALSE), main.Control(kIdOKKnopf));
    // The page's controls keep their designed distances from each other.
    const RECT combo = ChildRect(main, kIdFurnCombo);
    const RECT del = ChildRect(main, kIdDelMoebelKnopf);
    const RECT view = ChildRect(main, kIdMoebelImage);
    EXPECT_EQ(del.left - combo.left, 288 - 24);
    EXPECT_EQ(view.top - combo.top, 71 - 28);
    EXPECT_EQ(view.right - view.left, 220);
    EXPECT_GT(combo.top, tab.top);
    EXPECT_EQ(TextOf(main.Control(kIdDelMoebelKnopf)), L"L\u00f6schen");
    EXPECT_FALSE(IsWindowVisible(main.Control(kIdStatusPanel)));
}

// Shown, the window gives the focus to the furniture list with its focus mark, and takes it
// back to the control that had it after another window was in front.
TEST(MainWindowTest, TheFurnitureListHasTheFocusAndShowsItFromTheStart)
{
    TMainWindow main;
    HWND window = main.Handle();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    EXPECT_EQ(GetFocus(), main.Control(kIdFurnCombo));
    EXPECT_EQ(SendMessageW(main.Control(kIdFurnCombo), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0);
    SetFocus(main.Control(kIdOKKnopf));
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), main.Control(kIdOKKnopf));
}

TEST(MainWindowTest, EveryControlHasAName)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        TMainWindow main;
        TMainCaptions captions;
        captions.FurnitureTab = "M\xf6"
                                "bel";
        captions.GadgetTab = "Gegenst\xe4nde";
        captions.DeleteFurniture = "M\xf6"
                                   "belst\xfc"
                                   "ck l\xf6schen";
        captions.DeleteGadget = "Gegenstand l\xf6schen";
        captions.Close = "Schlie\xdf"
                         "en";
        captions.Restore = "Restore\x85";
        captions.Status = "Status";
        main.ApplyCaptions(captions);
        // The lists are named after their pages, the buttons by their captions.
        EXPECT_EQ(AccessibleName(main.Control(kIdFurnCombo)), L"M\u00f6bel");
        EXPECT_EQ(AccessibleName(main.Control(kIdGadgetCombo)), L"Gegenst\u00e4nde");
        EXPECT_EQ(AccessibleName(main.Control(kIdDelMoebelKnopf)), L"M\u00f6belst\u00fcck l\u00f6schen");
        EXPECT_EQ(AccessibleName(main.Control(kIdOKKnopf)), L"Schlie\u00dfen");
        EXPECT_EQ(AccessibleName(main.Control(kIdRestoreKnopf)), L"Restore\u2026");
        EXPECT_FALSE(AccessibleName(main.Control(kIdPageControl)).empty());
    }
    CoUninitialize();
}

TEST(MainWindowTest, ListsAreInWindowsOrderAndMapBackToTheirItems)
{
    TMainWindow main;
    // Windows orders a sorted combo box by the user's locale, ignoring case, umlauts beside
    // their base letters.
    const std::vector<std::string> texts { "Zebra", "\xc4pfel", "apfel", "Birne", "\xe4rger" };
    std::vector<Catalogue::TListLine> lines;
    for (const std::string& text : texts)
        lines.push_back({ text, {} });
    ASSERT_EQ(main.SetLines(TItemKind::Furniture, lines), 5);
    const std::vector<std::size_t> order = main.LineOrder(TItemKind::Furniture);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.back(), 0u); // "Zebra" last
    EXPECT_EQ(texts[order[3]], "Birne");
    EXPECT_EQ(main.Selected(TItemKind::Furniture), order.front());
    EXPECT_EQ(main.SetLines(TItemKind::Gadget, {}), 0);
    EXPECT_FALSE(main.Selected(TItemKind::Gadget));
}

// The main window's tooltip control.
HWND TipsOf(HWND main)
{
    struct TFind {
        HWND Owner;
        HWND Found;
    } find { main, nullptr };
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            auto* f = reinterpret_cast<TFind*>(data);
            wchar_t type[64] {};
            GetClassNameW(window, type, 64);
            if (std::wstring(type) == TOOLTIPS_CLASSW && GetWindow(window, GW_OWNER) == f->Owner) {
                f->Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

// The text the window gives its tooltip for control.
std::wstring TipText(const TMainWindow& main, HWND control)
{
    NMTTDISPINFOW info {};
    info.hdr.hwndFrom = TipsOf(main.Handle());
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(control);
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = TTF_IDISHWND;
    SendMessageW(main.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : L"";
}

// A line whose caption does not tell its item apart names its value in the tooltip, in the
// list's accessible description while it is selected, and as the open list's line name.
TEST(MainWindowTest, ALineThatCannotBeToldApartNamesItsValue)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        TMainWindow main;
        TMainCaptions captions;
        captions.FurnitureTab = "M\xf6"
                                "bel";
        main.ApplyCaptions(captions);
        ASSERT_TRUE(TipsOf(main.Handle()));
        // Given out of order: the box sorts them, the tips follow their lines.
        ASSERT_EQ(main.SetLines(TItemKind::Furniture,
                      { { "Tisch", "" }, { "Gleich", "\"Gleich\" [G2]" }, { "Gleich", "\"Gleich\" [G1]" },
                          { "", "\"\" [Leer]" } }),
            4);
        HWND combo = main.Control(kIdFurnCombo);
        COMBOBOXINFO box {};
        box.cbSize = sizeof box;
        ASSERT_TRUE(GetComboBoxInfo(combo, &box));
        const std::vector<std::size_t> order = main.LineOrder(TItemKind::Furniture);
        const std::vector<std::wstring> expected { L"", L"\"Gleich\" [G2]", L"\"Gleich\" [G1]",
            L"\"\" [Leer]" };
        for (int at = 0; at < 4; ++at) {
            SCOPED_TRACE(at);
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            // As a user's choice does: the box tells its parent.
            SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(kIdFurnCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(combo));
            const std::wstring& tip = expected[order[static_cast<std::size_t>(at)]];
            EXPECT_EQ(main.LineTip(TItemKind::Furniture, at), tip);
            EXPECT_EQ(TipText(main, combo), tip);
            EXPECT_EQ(AccessibleName(combo), L"M\u00f6bel");
            EXPECT_EQ(WindowTest::AccessibleText(combo, CHILDID_SELF, true), tip);
            if (!tip.empty()) {
                EXPECT_EQ(WindowTest::AccessibleText(box.hwndList, at + 1, false), tip);
            }
        }
        EXPECT_TRUE(main.LineTip(TItemKind::Furniture, 4).empty());
        // A tip longer than a tooltip keeps is cut in its middle: the value name still shows.
        const std::string longCaption(3000, 'W');
        main.SetLines(TItemKind::Furniture,
            { { longCaption, "\"" + longCaption + "\" [Lang1]" },
                { longCaption, "\"" + longCaption + "\" [Lang2]" } });
        const std::wstring longTip = TipText(main, combo);
        EXPECT_EQ(longTip.size(), kTipChars);
        EXPECT_NE(longTip.find(L'\u2026'), std::wstring::npos);
        const std::wstring end = longTip.substr(longTip.size() - 10);
        EXPECT_TRUE(end == L"W\" [Lang1]" || end == L"W\" [Lang2]") << std::string(end.begin(), end.end());
        // The open list's tooltip is the line's under the mouse; none over no line.
        EXPECT_TRUE(TipText(main, box.hwndList).empty());
    }
    CoUninitialize();
}

TEST(MainWindowTest, BusyStateKeepsTheStatusReadableAndIgnoresCloseAndDelete)
{
    TMainWindow main;
    HWND window = main.Handle();
    int deletes = 0;
    main.SetHandlers({ {}, [&](TItemKind) { ++deletes; }, {}, {} });
    ShowWindow(window, SW_SHOW);
    main.SetRunning(true);
    main.ShowStatusPanel();
    main.BeginBusy();
    EXPECT_FALSE(IsWindowEnabled(window));
    main.ShowStatus("L\xf6sche Skriptdatei ...");
    HWND panel = main.Control(kIdStatusPanel);
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_TRUE(IsWindowEnabled(main.Control(kIdStatusLabel)));
    EXPECT_EQ(TextOf(main.Control(kIdStatusLabel)), L"L\u00f6sche Skriptdatei ...");

    SendMessageW(window, WM_CLOSE, 0, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdDelMoebelKnopf, BN_CLICKED),
        reinterpret_cast<LPARAM>(main.Control(kIdDelMoebelKnopf)));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(deletes, 0);

    // Centred by the outer size, in client coordinates.
    RECT outer;
    GetWindowRect(window, &outer);
    const RECT placed = ChildRect(main, kIdStatusPanel);
    EXPECT_EQ(placed.left, ((outer.right - outer.left) - 257) / 2);
    EXPECT_EQ(placed.top, ((outer.bottom - outer.top) - 97) / 2);

    main.EndBusy();
    main.SetRunning(false);
    main.HideStatusPanel();
    EXPECT_TRUE(IsWindowEnabled(window));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdDelMoebelKnopf, BN_CLICKED),
        reinterpret_cast<LPARAM>(main.Control(kIdDelMoebelKnopf)));
    EXPECT_EQ(deletes, 1);
}

// A preview search leaves the window's enabled state alone while it is short, shows the
// window busy once it runs long, and never ends a run's busy state.
TEST(MainWindowTest, ALongSearchShowsTheWindowBusyAShortOneDoesNot)
{
    TMainWindow main;
    HWND window = main.Handle();
    ShowWindow(window, SW_SHOW);
    {
        TSearchGuard guard(main, 60 * 1000);
        for (int i = 0; i < 1000; ++i)
            guard.Tick();
        EXPECT_FALSE(guard.ShownBusy());
        EXPECT_TRUE(IsWindowEnabled(window));
    }
    {
        TSearchGuard guard(main, 0);
        guard.Tick();
        EXPECT_TRUE(guard.ShownBusy());
        EXPECT_FALSE(IsWindowEnabled(window));
        EXPECT_TRUE(main.Busy());
    }
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_FALSE(main.Busy());
    // A run's reload: the run's busy state stays after the search.
    main.SetRunning(true);
    main.BeginBusy();
    {
        TSearchGuard guard(main, 0);
        guard.Tick();
        EXPECT_FALSE(guard.ShownBusy());
    }
    EXPECT_FALSE(IsWindowEnabled(window));
    main.EndBusy();
    main.SetRunning(false);
    EXPECT_TRUE(IsWindowEnabled(window));
}

// Ctrl+Z, through the window's accelerator, and the button ask for the restore; neither
// does during a run.
TEST(MainWindowTest, CtrlZAndTheButtonRestoreButNotDuringARun)
{
    TMainWindow main;
    HWND window = main.Handle();
    int restores = 0;
    main.SetHandlers({ {}, {}, {}, [&] { ++restores; } });
    ShowWindow(window, SW_SHOW);
    const auto pressCtrlZ = [&] {
        BYTE keys[256] {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        MSG key { main.Control(kIdFurnCombo), WM_KEYDOWN, 'Z', 1, 0, {} };
        const bool taken = main.TranslateShortcut(key);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        return taken;
    };
    EXPECT_TRUE(pressCtrlZ());
    EXPECT_EQ(restores, 1);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdRestoreKnopf, BN_CLICKED),
        reinterpret_cast<LPARAM>(main.Control(kIdRestoreKnopf)));
    EXPECT_EQ(restores, 2);
    // Z alone is no shortcut.
    MSG plain { main.Control(kIdFurnCombo), WM_KEYDOWN, 'Z', 1, 0, {} };
    EXPECT_FALSE(main.TranslateShortcut(plain));

    main.SetRunning(true);
    pressCtrlZ();
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kIdRestoreKnopf, BN_CLICKED),
        reinterpret_cast<LPARAM>(main.Control(kIdRestoreKnopf)));
    EXPECT_EQ(restores, 2);
    main.SetRunning(false);
}

TEST(MainWindowTest, TheQuestionIsAskedOverTheWindowWithNeinFocused)
{
    TMainWindow main;
    TMainCaptions captions;
    captions.Yes = "Yes";
    captions.No = "No";
    main.ApplyCaptions(captions);
    ShowWindow(main.Handle(), SW_SHOW);
    bool asked = false;
    g_inspect = [&] {
        HWND question = FindWindowW(L"TFragefenster", nullptr);
        ASSERT_TRUE(question);
        EXPECT_EQ(TextOf(GetDlgItem(question, kIdJa)), L"Yes");
        EXPECT_EQ(GetFocus(), GetDlgItem(question, kIdNein));
        EXPECT_FALSE(IsWindowEnabled(main.Handle()));
        asked = true;
        PostMessageW(GetDlgItem(question, kIdJa), WM_KEYDOWN, VK_RETURN, 0);
        SetFocus(GetDlgItem(question, kIdJa));
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    EXPECT_EQ(main.AskQuestion("Wirklich?|<b>\"Sessel\""), Removal::TAnswer::Ja);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(IsWindowEnabled(main.Handle()));
}

} // namespace
