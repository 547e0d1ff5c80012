// SPDX-License-Identifier: MIT
// The designed pixel positions scaled by the screen's resolution, whatever it is: the main
// window's client area and controls, the question's client area from the shared layout,
// the history dialog, all wholly on the screen's work area; and the question and the history
// dialog laid out again when moved to a monitor of another resolution. Run at 96 pixels per inch
// and, with ZORVIK_EXPECT_DPI set, at another resolution the prefix was given.
#include "tdialogwindow.h"
#include "thistorywindow.h"
#include "tmainwindow.h"
#include "win32util.h"

#include "historysample.h"
#include "windowtestsupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace Win32Ui;

using WindowTest::ExpectOnWorkArea;
using WindowTest::g_inspect;
using WindowTest::OnTimer;

RECT InClient(const TMainWindow& main, int id)
{
    RECT rect;
    GetWindowRect(main.Control(id), &rect);
    MapWindowPoints(nullptr, main.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(ScalingTest, TheWindowAndTheQuestionScaleWithTheScreenAndTheQuestionFollowsAChange)
{
    TMainWindow main;
    const UINT dpi = WindowDpi(main.Handle());
    if (const char* expected = std::getenv("ZORVIK_EXPECT_DPI")) {
        ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
    }
    RECT client;
    GetClientRect(main.Handle(), &client);
    EXPECT_EQ(client.right, Scale(492, dpi));
    EXPECT_EQ(client.bottom, Scale(433, dpi));
    const RECT tab = InClient(main, kIdPageControl);
    EXPECT_EQ(tab.left, Scale(16, dpi));
    EXPECT_EQ(tab.top, Scale(40, dpi));
    EXPECT_EQ(tab.right - tab.left, Scale(460, dpi));
    const RECT ok = InClient(main, kIdOKKnopf);
    EXPECT_EQ(ok.left, Scale(344, dpi));
    EXPECT_EQ(ok.bottom - ok.top, Scale(25, dpi));
    const RECT view = InClient(main, kIdMoebelImage);
    EXPECT_EQ(view.right - view.left, Scale(220, dpi));
    ShowWindow(main.Handle(), SW_SHOW);
    ExpectOnWorkArea(main.Handle());

    g_inspect = [&] {
        HWND question = main.Question().Handle();
        const Dialogs::TDialogGeometry& g = main.Question().Geometry();
        RECT area;
        GetClientRect(question, &area);
        EXPECT_EQ(area.right, Scale(g.ClientWidth, dpi));
        EXPECT_EQ(area.bottom, Scale(g.ClientHeight, dpi));
        RECT no;
        GetWindowRect(GetDlgItem(question, kIdNein), &no);
        MapWindowPoints(nullptr, question, reinterpret_cast<POINT*>(&no), 2);
        EXPECT_EQ(no.top, Scale(g.ButtonTop, dpi));
        ExpectOnWorkArea(question);
        // Moved onto a monitor of the other resolution: laid out again for it.
        const UINT other = dpi == 96 ? 144 : 96;
        RECT suggested;
        GetWindowRect(question, &suggested);
        SendMessageW(question, 0x02E0, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(main.Question().LaidOutDpi(), other);
        const Dialogs::TDialogGeometry& again = main.Question().Geometry();
        GetWindowRect(GetDlgItem(question, kIdNein), &no);
        MapWindowPoints(nullptr, question, reinterpret_cast<POINT*>(&no), 2);
        EXPECT_EQ(no.top, Scale(again.ButtonTop, other));
        EXPECT_EQ(no.left, Scale(again.Buttons->Nein, other));
        LOGFONTW font {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(question, kIdNein), WM_GETFONT, 0, 0)),
            sizeof font, &font);
        EXPECT_EQ(font.lfHeight, -MulDiv(9, static_cast<int>(other), 72));
        ExpectOnWorkArea(question);
        PostMessageW(question, WM_CLOSE, 0, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    main.AskQuestion("M\xf6"
                     "chten Sie dieses M\xf6"
                     "belst\xfc"
                     "ck l\xf6schen?|<b>\"Sessel Alba\"|Ge\xe4ndert wird 1 Skriptdatei.");
}

RECT InDialog(HWND dialog, int id)
{
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The history dialog's controls at dpi: the list's margins, the buttons' height and gap, the
// font's size, and all of it on the work area. (The frame is left out: Wine keeps it at the
// screen's resolution whatever the message says.)
void ExpectHistoryAt(HWND dialog, UINT dpi)
{
    const RECT close = InDialog(dialog, kIdHistoryClose);
    const RECT restore = InDialog(dialog, kIdHistoryRestore);
    EXPECT_EQ(close.bottom - close.top, Scale(25, dpi));
    EXPECT_EQ(close.left - restore.right, Scale(8, dpi));
    RECT list;
    list = InDialog(dialog, kIdHistoryList);
    EXPECT_EQ(list.left, Scale(12, dpi));
    EXPECT_EQ(list.top, Scale(12, dpi));
    EXPECT_EQ(close.right - list.left, Scale(600 - 2 * 12, dpi));
    EXPECT_EQ(close.top - list.bottom, Scale(8, dpi));
    LOGFONTW font {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, kIdHistoryList), WM_GETFONT, 0, 0)),
        sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -MulDiv(9, static_cast<int>(dpi), 72));
    ExpectOnWorkArea(dialog);
}

TEST(ScalingTest, TheHistoryScalesWithTheScreenAndFollowsAResolutionChange)
{
    TMainWindow main;
    ShowWindow(main.Handle(), SW_SHOW);
    const UINT dpi = WindowDpi(main.Handle());
    const UINT other = dpi == 96 ? 144 : 96;
    const Removal::THistory history = HistorySample::SampleHistory();
    THistoryWindow dialog;
    bool inspected = false;
    g_inspect = [&] {
        HWND window = dialog.Handle();
        EXPECT_EQ(dialog.Dpi(), dpi);
        ExpectHistoryAt(window, dpi);
        // Dragged onto a monitor of the other resolution: the system suggests a rectangle
        // there (here, where the dialog stands).
        RECT suggested;
        GetWindowRect(window, &suggested);
        SendMessageW(window, 0x02E0, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(dialog.Dpi(), other);
        ExpectHistoryAt(window, other);
        RECT moved;
        GetWindowRect(window, &moved);
        const RECT work = MonitorRect(window, true);
        EXPECT_EQ(moved.left, std::min(suggested.left, work.right - (moved.right - moved.left)));
        EXPECT_EQ(moved.top, std::min(suggested.top, work.bottom - (moved.bottom - moved.top)));
        // Still the dialog it was: the row selected, Restore on.
        EXPECT_EQ(SendMessageW(GetDlgItem(window, kIdHistoryList), LVM_GETSELECTEDCOUNT, 0, 0), 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kIdHistoryRestore)));
        inspected = true;
        PostMessageW(window, WM_CLOSE, 0, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    EXPECT_TRUE(dialog.Execute(history, {}, "", main.Handle(), HistorySample::Captions()).empty());
    EXPECT_TRUE(inspected);
}

} // namespace
