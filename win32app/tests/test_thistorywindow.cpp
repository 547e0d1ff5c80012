// SPDX-License-Identifier: MIT
// The Win32 history dialog: centred over its owner and on the screen, the history's rows in
// order with the newest restorable one selected, damaged rows never selected, Restore
// offered only for what can be put back, the offer to restore together with its note, and
// Escape closing it.
#include "thistorywindow.h"

#include "dialoglayout.h"
#include "win32util.h"

#include "historysample.h"
#include "windowtestsupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <optional>

namespace {

using namespace Win32Ui;
using HistorySample::Bundle;
using HistorySample::Captions;
using HistorySample::SampleHistory;
using Removal::TBundleState;

using WindowTest::AccessibleName;
using WindowTest::g_inspect;
using WindowTest::OnTimer;

// An owner window at a known place.
HWND Owner()
{
    // STATIC is a system class and needs no registration. The caller destroys the window.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 200, 150, 492, 460, nullptr,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(owner, SW_SHOW);
    return owner;
}

std::vector<int> SelectedRows(HWND list)
{
    // LVM_GETNEXTITEM looks after the given row, so -1 starts at the top, and it answers -1 when
    // no more follow. With rows 1 and 2 selected, row goes -1, 1, 2, -1.
    std::vector<int> rows;
    int row = -1;
    while (
        (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)))
        >= 0)
        rows.push_back(row);
    return rows;
}

// Asks the list to select one row more. The mask names only the selected state, other rows keep
// theirs, and the request may be refused, so the tests read the selection back.
void Select(HWND list, int row)
{
    LVITEMW state {};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

TEST(HistoryWindowTest, PlacedOverItsOwnerWithTheNewestRestorableSelected)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND owner = Owner();
    const Removal::THistory history = SampleHistory();
    THistoryWindow dialog;
    bool inspected = false;
    g_inspect = [&] {
        HWND window = FindWindowW(L"THistoryForm", nullptr);
        ASSERT_TRUE(window);
        ASSERT_EQ(window, dialog.Handle());
        EXPECT_FALSE(IsWindowEnabled(owner));
        wchar_t title[64] {};
        GetWindowTextW(window, title, 64);
        // The caption's byte 0x97 is the em dash in Windows-1252 and must arrive as U+2014.
        EXPECT_STREQ(title, L"Zorvik \u2014 Verlauf");
        // Centred by its outer frame over the owner's, and all of it on the work area.
        RECT outer;
        GetWindowRect(window, &outer);
        RECT ownerRect;
        GetWindowRect(owner, &ownerRect);
        const RECT work = MonitorRect(owner, true);
        // Centring comes first and the shift onto the work area second, so the expected place also
        // holds where the owner stands near an edge.
        const Dialogs::TPoint expected = Dialogs::KeepOnScreen(
            Dialogs::PlaceOverOwner({ ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left,
                                        ownerRect.bottom - ownerRect.top },
                { outer.right - outer.left, outer.bottom - outer.top },
                { work.left, work.top, work.right - work.left, work.bottom - work.top }),
            { outer.right - outer.left, outer.bottom - outer.top },
            { work.left, work.top, work.right - work.left, work.bottom - work.top });
        EXPECT_EQ(outer.left, expected.X);
        EXPECT_EQ(outer.top, expected.Y);
        EXPECT_GE(outer.left, work.left);
        EXPECT_LE(outer.right, work.right);
        EXPECT_LE(outer.bottom, work.bottom);

        HWND list = GetDlgItem(window, kIdHistoryList);
        HWND restore = GetDlgItem(window, kIdHistoryRestore);
        // The sample lists its bundles oldest first, the dialog newest first: row 0 is Neu,
        // already restored, 1 is Mitte, 2 is Alt and 3 the damaged one.
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
        EXPECT_EQ(SelectedRows(list), std::vector<int> { 1 }) << "Mitte: the newest that can be put back";
        // A screen reader names the list after the dialog, the buttons by their captions.
        EXPECT_EQ(AccessibleName(list), L"Verlauf");
        EXPECT_EQ(AccessibleName(restore), L"Wiederherstellen");
        EXPECT_EQ(AccessibleName(GetDlgItem(window, kIdHistoryClose)), L"Schlie\u00dfen");
        EXPECT_EQ(GetFocus(), list);
        EXPECT_TRUE(IsWindowEnabled(restore));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, kIdHistoryEmpty)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, kIdHistoryNote)));
        // The damaged row is never selected; a restored one turns Restore off.
        Select(list, 3);
        EXPECT_EQ(SelectedRows(list), std::vector<int> { 1 });
        // Row 1 stays selected beside row 0, so one restored row in the selection is enough to
        // turn Restore off.
        Select(list, 0);
        EXPECT_FALSE(IsWindowEnabled(restore));
        Select(list, 2);
        // A state of 0 under the selected mask clears row 0. Rows 1 and 2 are left, both
        // restorable, so Restore is on again.
        LVITEMW off {};
        off.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&off));
        EXPECT_TRUE(IsWindowEnabled(restore));
        inspected = true;
        // Posted, so the click is handled after this callback has returned and the dialog does not
        // close in the middle of the checks.
        PostMessageW(restore, BM_CLICK, 0, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    // The result names the selected rows, here 1 and 2, in the same numbering as an offer passed
    // in.
    EXPECT_EQ(dialog.Execute(history, {}, "", owner, Captions()), (std::vector<std::size_t> { 1, 2 }));
    EXPECT_TRUE(inspected);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(FindWindowW(L"THistoryForm", nullptr));
    DestroyWindow(owner);
    CoUninitialize();
}

// The same dialog object is executed twice, first with an offer and then with a history that has
// nothing to restore, so Execute must be able to start afresh.
TEST(HistoryWindowTest, AnOfferSelectsItsRowsAndNothingRestorableOffersOnlyClose)
{
    HWND owner = Owner();
    const Removal::THistory history = SampleHistory();
    THistoryWindow dialog;
    g_inspect = [&] {
        HWND window = dialog.Handle();
        HWND note = GetDlgItem(window, kIdHistoryNote);
        EXPECT_TRUE(IsWindowVisible(note));
        wchar_t text[128] {};
        GetWindowTextW(note, text, 128);
        EXPECT_STREQ(text, L"Beide zusammen.");
        EXPECT_EQ(SelectedRows(GetDlgItem(window, kIdHistoryList)), (std::vector<int> { 1, 2 }));
        // With an offer the focus starts on Restore, not on the list as without one, so Enter
        // alone accepts it.
        EXPECT_EQ(GetFocus(), GetDlgItem(window, kIdHistoryRestore));
        // Enter on the focused Restore takes the offer.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    EXPECT_EQ(dialog.Execute(history, { 1, 2 }, "Beide zusammen.", owner, Captions()),
        (std::vector<std::size_t> { 1, 2 }));

    // A single bundle that is already restored gives a row but nothing to put back.
    Removal::TBundleListing done;
    done.Bundles = { Bundle("Neu", "2026-01-03T10:00:00Z", TBundleState::Restored) };
    const Removal::THistory nothing = Removal::MakeHistory(done);
    g_inspect = [&] {
        HWND window = dialog.Handle();
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, kIdHistoryEmpty)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kIdHistoryRestore)));
        // With Restore off the focus starts on Close; Escape then leaves the dialog, and Execute
        // answers with no rows.
        EXPECT_EQ(GetFocus(), GetDlgItem(window, kIdHistoryClose));
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    };
    SetTimer(nullptr, 0, 50, OnTimer);
    EXPECT_TRUE(dialog.Execute(nothing, {}, "", owner, Captions()).empty());
    DestroyWindow(owner);
}

} // namespace
