// SPDX-License-Identifier: MIT
// The Win32 dialogs against the layout unit the Qt dialogs use: for the same texts the
// same lines, line pitch, client size, button row and placement over the owner, measured
// on the real windows under Wine.
#include "errorbox.h"
#include "tdialogwindow.h"

#include "dialoglayout.h"
#include "win32util.h"

#include "windowtestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Win32Ui;

// Runs inspect once the modal loop of the dialog is under way.
using WindowTest::g_inspect;
using WindowTest::OnTimer;

// Gives each test a real owner window and Run, which checks a dialog from inside its own modal
// loop. Execute returns only once the dialog is closed, so the checks are stored in g_inspect
// beforehand and a timer calls them.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In one process the class stays registered after the first test. Registering the name
        // again then fails, and the ignored result does no harm, as CreateWindowExW finds the
        // first registration.
        WNDCLASSW type {};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"DialogTestOwner";
        RegisterClassW(&type);
        owner_ = CreateWindowExW(0, L"DialogTestOwner", L"Owner", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
            200, 150, 500, 460, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(owner_, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(owner_); }

    // Shows the dialog, runs inspect in its loop, then presses key (or the close box).
    TAnswer Run(TDialogWindow& dialog, const std::string& text, TButtons buttons,
        const std::function<void(HWND)>& inspect, WPARAM key, bool checkbox = false)
    {
        // The lambda refers to Run's own parameters, so it may be called only while Execute is
        // still running below.
        g_inspect = [&] {
            HWND window = dialog.Handle();
            inspect(window);
            HWND focus = GetFocus();
            // Posted, not sent: the key passes through the modal loop like a typed one, after this
            // callback has returned. It goes to the focused control, so Enter also tells which
            // button has the focus.
            PostMessageW(focus ? focus : window, WM_KEYDOWN, key, 0);
        };
        // With no window given, the callback runs when a message loop dispatches WM_TIMER. The
        // timer is set before Execute, which blocks until the dialog has closed.
        SetTimer(nullptr, 0, 50, OnTimer);
        TQuestionOptions options;
        options.Title = "Zorvik";
        options.Text = text;
        options.OwnerForm = owner_;
        options.DefaultButton = TAnswer::Nein;
        options.Buttons = buttons;
        options.ShowCheckbox = checkbox;
        return dialog.Execute(options);
    }

    HWND owner_ = nullptr;
};

// A control's rectangle in the dialog's client coordinates. GetWindowRect answers in screen
// coordinates, so both corners are mapped, the RECT taken as two POINTs.
RECT ChildRect(HWND dialog, int id)
{
    RECT rect;
    HWND child = GetDlgItem(dialog, id);
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// What the layout unit gives for the dialog's own line widths, as the Qt dialog lays out.
void ExpectLaidOutAsTheUnitSays(
    HWND dialog, HWND owner, const std::string& text, bool question, TButtons buttons, bool checkbox)
{
    const UINT dpi = WindowDpi(dialog);
    // The unit's numbers are compared unscaled, which fits only at 96. A failed ASSERT leaves just
    // this function; Run still posts its key.
    ASSERT_EQ(dpi, 96u) << "the comparison is made at the designed resolution";
    const int lineCount = Dialogs::CountLines(text);
    const int pitch = Dialogs::LineHeightFor(9);
    int widest = 0;
    for (int i = 0; i < Dialogs::kMaxLines; ++i) {
        HWND line = GetDlgItem(dialog, kIdFirstLine + i);
        // Lines past the text must be hidden, not merely empty. The loop counts from 0 and LineTop
        // from 1: i = 0 is checked against LineTop(1, pitch).
        ASSERT_EQ(IsWindowVisible(line) != FALSE, i < lineCount) << "line " << i + 1;
        if (i >= lineCount)
            continue;
        const RECT rect = ChildRect(dialog, kIdFirstLine + i);
        EXPECT_EQ(rect.left, Dialogs::kTextLeft);
        EXPECT_EQ(rect.top, Dialogs::LineTop(i + 1, pitch));
        widest = std::max<int>(widest, rect.right - rect.left);
    }
    const int buttonWidth = question ? 89 : 81;
    // A question needs room for its row of buttons as well as its text, so both widths go in. A
    // message is sized from its widest line alone.
    const int clientWidth = question
        ? Dialogs::ClientWidth(widest, Dialogs::RowWidth(Dialogs::ButtonCount(buttons), buttonWidth))
        : widest + Dialogs::kWidthExtra;
    const int buttonTop = Dialogs::ButtonTop(lineCount, pitch);
    const int clientHeight = Dialogs::ClientHeight(buttonTop, checkbox);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, clientWidth);
    EXPECT_EQ(client.bottom, clientHeight);
    EXPECT_EQ(ChildRect(dialog, kIdPicture).top, Dialogs::PictureTop(lineCount, pitch));

    if (question) {
        const auto lefts = Dialogs::PlaceButtons(clientWidth, buttons, 89, 89);
        ASSERT_TRUE(lefts);
        if (Shows(buttons, TButtons::Ja)) {
            EXPECT_EQ(ChildRect(dialog, kIdJa).left, lefts->Ja);
        }
        EXPECT_EQ(ChildRect(dialog, kIdNein).left, lefts->Nein);
        EXPECT_EQ(ChildRect(dialog, kIdNein).top, buttonTop);
    } else {
        EXPECT_EQ(ChildRect(dialog, kIdOK).left, Dialogs::PlaceSingleButton(clientWidth, 81));
    }
    EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kIdCheckbox)) != FALSE, checkbox);

    // The outer frame is centred over the owner's frame.
    RECT outer;
    RECT ownerRect;
    GetWindowRect(dialog, &outer);
    GetWindowRect(owner, &ownerRect);
    const RECT screen = MonitorRect(owner, false);
    // The unit takes width and height where a RECT holds right and bottom: an owner from 200 to
    // 700 across goes in as 200 and 500.
    const Dialogs::TPoint at = Dialogs::PlaceOverOwner(
        { ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left, ownerRect.bottom - ownerRect.top },
        { outer.right - outer.left, outer.bottom - outer.top },
        { screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top });
    EXPECT_EQ(outer.left, at.X);
    EXPECT_EQ(outer.top, at.Y);
    EXPECT_FALSE(IsWindowEnabled(owner));
}

// One question to lay out. Name becomes the end of the test's name, so it must be unique and hold
// only letters and digits.
struct TCase {
    const char* Name;
    std::string Text;
    TButtons Buttons;
    bool Checkbox;
};

class QuestionLayoutTest : public DialogTest, public ::testing::WithParamInterface<TCase> { };

TEST_P(QuestionLayoutTest, FollowsTheSharedLayout)
{
    const TCase& c = GetParam();
    TDialogWindow dialog(TDialogWindow::TKind::Question);
    // The same size as in LineHeightFor(9) above; with another one the expected line pitch would
    // no longer fit.
    dialog.SetFontPointSize(9);
    const TAnswer answer = Run(
        dialog, c.Text, c.Buttons,
        [&](HWND window) { ExpectLaidOutAsTheUnitSays(window, owner_, c.Text, true, c.Buttons, c.Checkbox); },
        VK_RETURN, c.Checkbox);
    // Enter pressed the focused button, "Nein".
    EXPECT_EQ(answer, TAnswer::Nein);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

// Some literals are split after an umlaut because a hex escape takes in every hex digit that
// follows: in \xf6chten the c would be read as part of the number.
INSTANTIATE_TEST_SUITE_P(Texts, QuestionLayoutTest,
    ::testing::Values(TCase { "OneLine", "Wirklich?", TButtons::Ja | TButtons::Nein, false },
        TCase { "BoldName",
            "M\xf6"
            "chten Sie dieses M\xf6"
            "belst\xfc"
            "ck l\xf6schen?|<b>\"Sessel Alba\"|Ge\xe4ndert wird 1 Skriptdatei, gel\xf6scht werden 3 Dateien.",
            TButtons::Ja | TButtons::Nein, false },
        TCase { "ElevenLinesShowTen", "1|2|3|4|5|6|7|8|9|10|11", TButtons::Ja | TButtons::Nein, true },
        TCase { "ThreeButtons", "Eins|Zwei", TButtons::Ja | TButtons::Nein | TButtons::Abbruch, false }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogTest, MessageKeepsTheBoldMarkAndEnterIsOK)
{
    TDialogWindow dialog(TDialogWindow::TKind::Message);
    dialog.SetFontPointSize(9);
    // In a message <b> is plain text and must come back from the control unchanged; the bar still
    // parts the lines, here two.
    const std::string text = "<b>Fehler|Die Datei fehlt.";
    Run(
        dialog, text, TButtons::None,
        [&](HWND window) {
            ExpectLaidOutAsTheUnitSays(window, owner_, text, false, TButtons::None, false);
            wchar_t first[32] {};
            GetWindowTextW(GetDlgItem(window, kIdFirstLine), first, 32);
            EXPECT_STREQ(first, L"<b>Fehler");
        },
        VK_RETURN);
    EXPECT_FALSE(dialog.Visible());
}

TEST_F(DialogTest, EscapeAnswersAbbruchAndALongLineIsCutToStayOnTheScreen)
{
    TDialogWindow dialog(TDialogWindow::TKind::Question);
    dialog.SetFontPointSize(9);
    const std::string text = "Frage|<b>" + std::string(5000, 'W') + "|Ende";
    const TAnswer answer = Run(
        dialog, text, TButtons::Ja | TButtons::Nein,
        [&](HWND window) {
            RECT outer;
            GetWindowRect(window, &outer);
            const RECT work = MonitorRect(window, true);
            EXPECT_GE(outer.left, work.left);
            EXPECT_LE(outer.right, work.right);
            RECT no = ChildRect(window, kIdNein);
            RECT client;
            GetClientRect(window, &client);
            EXPECT_LE(no.right, client.right);
            // Cut in its middle; the whole line in the dialog's description, and as much of it
            // as a tooltip keeps, cut in its middle too, in the line's tooltip.
            const std::wstring whole(5000, L'W');
            // The buffer holds more than 5000 characters, so a line that was not cut would be read
            // in full and fail the size comparison.
            wchar_t shown[6000] {};
            GetWindowTextW(GetDlgItem(window, kIdFirstLine + 1), shown, 6000);
            const std::wstring cut = shown;
            EXPECT_LT(cut.size(), whole.size());
            EXPECT_EQ(cut.front(), L'W');
            EXPECT_EQ(cut.back(), L'W');
            EXPECT_NE(cut.find(L'\u2026'), std::wstring::npos);
            // LineTip counts from 0, so 1 is the long line. Its first character other than W must
            // be the ellipsis, and there must be only one.
            const std::wstring tip = dialog.LineTip(1);
            EXPECT_EQ(tip.size(), kTipChars);
            EXPECT_EQ(tip, TipText(whole));
            EXPECT_EQ(tip.find_first_not_of(L'W'), tip.find(L'\u2026'));
            EXPECT_EQ(tip.find(L'\u2026'), tip.rfind(L'\u2026'));
            EXPECT_TRUE(dialog.LineTip(0).empty()) << "a whole line needs no tooltip";
            EXPECT_EQ(WindowTest::AccessibleText(window, CHILDID_SELF, true), L"Frage " + whole + L" Ende");
        },
        VK_ESCAPE);
    // Escape answers "Abbruch" although the question shows only "Ja" and "Nein".
    EXPECT_EQ(answer, TAnswer::Abbruch);
}

// An error about a very long path or name stays on the screen: the run is cut in its middle,
// its beginning and end in view, the whole text in the box's description and tooltip.
TEST_F(DialogTest, AnErrorBoxWithALongRunStaysOnTheScreen)
{
    // Each round adds 7 characters to the first 3: after 142 rounds there are 997, after 143 there
    // are 1004, and the file name makes 1013.
    std::wstring path = L"C:\\";
    while (path.size() < 1000)
        path += L"Ordner\\";
    path += L"Datei.uni";
    // The second run has no backslash at which to break, and its y differs from the rest, so
    // seeing it last proves that the end was kept.
    for (const std::wstring& run : { path, std::wstring(1000, L'x') + L"y" }) {
        const std::wstring text = L"Die Datei kann nicht gelesen werden: " + run;
        bool inspected = false;
        g_inspect = [&] {
            // ShowErrorBox gives the test no handle while it blocks, so the box is found by the
            // system's dialog class and the title passed below.
            HWND box = FindWindowW(L"#32770", L"Zorvik");
            ASSERT_TRUE(box);
            WindowTest::ExpectOnWorkArea(box);
            wchar_t shown[2048] {};
            GetDlgItemTextW(box, 0xFFFF, shown, 2048);
            const std::wstring line = shown;
            EXPECT_EQ(line.rfind(L"Die Datei kann nicht gelesen werden: ", 0), 0u) << "the words stay whole";
            EXPECT_NE(line.find(L'\u2026'), std::wstring::npos);
            EXPECT_EQ(line.back(), run.back()) << "the run's end, the file name, stays in view";
            EXPECT_EQ(WindowTest::AccessibleText(box, CHILDID_SELF, true), text);
            inspected = true;
            PostMessageW(box, WM_CLOSE, 0, 0);
        };
        SetTimer(nullptr, 0, 100, OnTimer);
        ShowErrorBox(owner_, text, L"Zorvik");
        // If the callback never reached its end, its checks would be missing without a failure;
        // the flag shows that they ran.
        EXPECT_TRUE(inspected);
    }
}

} // namespace
