// SPDX-License-Identifier: MIT
// The designed pixel positions scaled by the screen's resolution, whatever it is: the main
// window's client area and controls, the question's client area from the shared layout,
// and both windows wholly on the screen's work area. Run at 96 pixels per inch and, with
// ZORVIK_EXPECT_DPI set, at another resolution the prefix was given.
#include "tdialogwindow.h"
#include "tmainwindow.h"
#include "win32util.h"

#include "windowtestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace Win32Ui;

using WindowTest::g_inspect;
using WindowTest::OnTimer;

RECT InClient(const TMainWindow& main, int id)
{
    RECT rect;
    GetWindowRect(main.Control(id), &rect);
    MapWindowPoints(nullptr, main.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void ExpectOnWorkArea(HWND window)
{
    RECT outer;
    GetWindowRect(window, &outer);
    const RECT work = MonitorRect(window, true);
    EXPECT_GE(outer.left, work.left);
    EXPECT_GE(outer.top, work.top);
    EXPECT_LE(outer.right, work.right);
    EXPECT_LE(outer.bottom, work.bottom);
}

TEST(ScalingTest, TheWindowAndTheQuestionScaleWithTheScreen)
{
    TMainWindow main;
    const UINT dpi = WindowDpi(main.Handle());
    if (const char* expected = std::getenv("ZORVIK_EXPECT_DPI"))
        ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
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
        PostMessageW(question, WM_CLOSE, 0, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    main.AskQuestion("M\xf6"
                     "chten Sie dieses M\xf6"
                     "belst\xfc"
                     "ck l\xf6schen?|<b>\"Sessel Alba\"|Ge\xe4ndert wird 1 Skriptdatei.");
}

} // namespace
