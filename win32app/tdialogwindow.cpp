// SPDX-License-Identifier: MIT
#include "tdialogwindow.h"

#include "dialoglayout.h"
#include "win32util.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>

namespace Win32Ui {

namespace {

// Shows a modal question or message in a window that is built once, hidden, and reused for each
// showing. Execute moves the window to its owner's monitor, has LayOut fill and measure it there,
// places it and runs a modal loop. Clicks, keys and the close box all end in Finish, which stores
// the answer and clears the running flag that the loop is given. The same flag refuses a nested
// Execute and decides whether a change of resolution triggers a new layout from the saved options.
constexpr wchar_t kQuestionClass[] = L"TFragefenster";
constexpr wchar_t kMessageClass[] = L"TMeldungsfenster";
// LayOut also passes these two styles to OuterSize; they must stay the styles the window is
// created with, or the computed frame would not match the real one.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOPMOST;

// Designed sizes of the controls.
constexpr int kQuestionButtonWidth = 89;
constexpr int kMessageButtonWidth = 81;
constexpr int kButtonHeight = 25;
constexpr int kPictureExtent = 32;
constexpr int kCheckboxLeft = 16;
constexpr int kCheckboxWidth = 409;
constexpr int kCheckboxHeight = 17;
constexpr char kEllipsis = '\x85'; // CP1252

const char* const kCaptionJa = "Ja";
const char* const kCaptionNein = "Nein";
const char* const kCaptionAbbruch = "Abbruch";
const char* const kCaptionOK = "&OK";
// The literal is split after \xE4 because a hex escape takes every hex digit that follows, and the
// "c" of the next part would be read as one.
const char* const kQuestionCheckbox = "Diese Frage beim n\xE4"
                                      "chsten Mal nicht wieder stellen.";
const char* const kMessageCheckbox = "Diese Meldung beim n\xE4"
                                     "chsten Mal nicht wieder anzeigen.";

// Falls back to the designed caption only when the list is too short for index; an empty string in
// the list counts as a replacement.
std::wstring Caption(const std::vector<std::string>& replaced, std::size_t index, const char* designed)
{
    return FromCp1252(replaced.size() > index ? replaced[index] : std::string(designed));
}

const wchar_t* PictureName(TIconKind iconKind)
{
    switch (iconKind) {
    case TIconKind::Error:
        return L"Fehler";
    case TIconKind::Question:
        return L"Frage";
    default:
        return L"Information";
    }
}

} // namespace

// The window and its controls exist from here on, so Handle() is usable before the first Execute.
TDialogWindow::TDialogWindow(TKind kind)
    : kind_(kind)
{
    Create();
}

// The window may already be gone, for instance destroyed along with its owner. If not, its
// procedure is reset first, so that the messages DestroyWindow sends do not reach an object being
// torn down. The fonts go last, when no control uses them any more.
TDialogWindow::~TDialogWindow()
{
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        DestroyWindow(window_);
    }
    DeleteObject(font_);
    DeleteObject(boldFont_);
}

// The 100 by 100 size is provisional; Execute sets the real one. Messages sent during creation go
// to DefWindowProcW, because the class is registered with it and Procedure is put in place
// afterwards.
void TDialogWindow::Create()
{
    const wchar_t* name = kind_ == TKind::Question ? kQuestionClass : kMessageClass;
    RegisterWindowClass(name, DefWindowProcW, COLOR_BTNFACE, false);
    window_ = CreateWindowExW(
        kExStyle, name, name, kStyle, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The object pointer is stored before the procedure is switched, so Procedure finds it from
    // its first message on.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TDialogWindow::Procedure));

    picture_ = NewChild(window_, L"STATIC", SS_ICON | SS_REALSIZECONTROL, kIdPicture);
    // A line takes the mouse (SS_NOTIFY), so that a cut line's tooltip can show its whole text.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    // All labels are created up front; LayOut shows as many as the text needs and hides the rest.
    for (int i = 0; i < Dialogs::kMaxLines; ++i) {
        HWND line = NewChild(window_, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, kIdFirstLine + i);
        lines_[static_cast<std::size_t>(i)] = line;
        TTTOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch the
        // label's mouse messages itself. The empty text below keeps the tooltip from appearing
        // until SetLineTip gives it one.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(line);
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The focus order is the creation order: the buttons, then the check box.
    if (kind_ == TKind::Question) {
        ja_ = NewChild(window_, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, kIdJa);
        nein_ = NewChild(window_, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, kIdNein);
        abbruch_ = NewChild(window_, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, kIdAbbruch);
    } else {
        ok_ = NewChild(window_, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, kIdOK);
    }
    checkbox_ = NewChild(window_, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, kIdCheckbox);
}

// The tooltip control finds the tool by hwnd and uId together, so both must equal what Create
// registered. An empty text switches the line's tooltip off.
void TDialogWindow::SetLineTip(HWND line, std::wstring text)
{
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(line);
    tool.lpszText = text.data();
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring TDialogWindow::LineTip(int index) const
{
    if (index < 0 || index >= Dialogs::kMaxLines)
        return {};
    // TTM_GETTEXTW is told the buffer's size in characters; the text is then cut at its
    // terminator. If nothing is written, the zero-filled buffer yields an empty string.
    std::wstring text(65536, L'\0');
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(lines_[static_cast<std::size_t>(index)]);
    tool.lpszText = text.data();
    SendMessageW(tips_, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

int TDialogWindow::Dpi() const
{
    return static_cast<int>(WindowDpi(window_));
}

// Converts the bytes to options and hands over to the other Execute, so both forms behave alike.
std::uint8_t TDialogWindow::Execute(const std::string& title, const std::string& text, std::uint8_t iconKind,
    HWND owner, std::uint8_t defaultButton, std::uint8_t buttons, const std::vector<std::string>* buttonTexts,
    bool showCheckbox)
{
    return static_cast<std::uint8_t>(Execute(Dialogs::QuestionFromBytes(
        title, text, iconKind, owner, defaultButton, buttons, buttonTexts, showCheckbox)));
}

// Measures and decides in designed pixels, converting with Unscale, and goes back to device pixels
// with Scale or PlaceDesigned when placing controls. The dialog window itself is not moved or
// resized; the caller does that with the returned size. It runs again on a reused window, so
// whatever an earlier showing left visible has to be set or hidden here.
SIZE TDialogWindow::LayOut(const TQuestionOptions& options, UINT dpi, const RECT& work)
{
    const std::string& text = options.Text;
    const TIconKind iconKind = options.IconKind;
    const TButtons buttons = options.Buttons;
    const std::vector<std::string>& buttonTexts = options.ButtonTexts;
    const bool showCheckbox = options.ShowCheckbox;
    const bool question = kind_ == TKind::Question;
    dpi_ = dpi;

    DeleteObject(font_);
    DeleteObject(boldFont_);
    font_ = CreateDialogFont(points_, false, dpi);
    boldFont_ = CreateDialogFont(points_, true, dpi);
    // The buttons of the other dialog kind are null and skipped. Line labels get their font
    // further down, since it depends on whether the line is bold.
    for (HWND control : { picture_, ja_, nein_, abbruch_, ok_, checkbox_ })
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // Lines wider than the screen allows are cut in their middle; the dialog's description
    // keeps the whole text.
    const SIZE frame = OuterSize(0, 0, kStyle, kExStyle, dpi);
    const int maxLine = Dialogs::MaxLineWidth(Unscale(work.right - work.left, dpi), Unscale(frame.cx, dpi));
    const auto width = [&](const std::string& caption, bool bold) {
        return Unscale(MeasureText(window_, bold ? boldFont_ : font_, FromCp1252(caption)).cx, dpi);
    };
    // Maps a line to the text displayed for it. Bold is part of the key because the same words are
    // measured in another font and may be cut elsewhere. Later lookups use operator[], which would
    // turn an unknown key into an empty caption, so they must use the same captions as this loop.
    std::map<std::pair<std::string, bool>, std::string> shown;
    for (const Dialogs::TextLine& line : Dialogs::SplitLines(text, question)) {
        const Dialogs::TMiddleCut cut
            = Dialogs::CutInMiddle(line.Caption.size(), maxLine, [&](std::size_t head, std::size_t tail) {
                  // When head and tail cover the caption, nothing is left out and it is measured
                  // without an ellipsis. With 10 characters, head 6 and tail 4 measure the whole
                  // caption, while head 3 and tail 2 measure the first three, the ellipsis and the
                  // last two.
                  if (head + tail >= line.Caption.size())
                      return width(line.Caption, line.Bold);
                  return width(line.Caption.substr(0, head) + kEllipsis
                          + line.Caption.substr(line.Caption.size() - tail),
                      line.Bold);
              });
        shown[{ line.Caption, line.Bold }] = cut.Cut ? line.Caption.substr(0, cut.Head) + kEllipsis
                + line.Caption.substr(line.Caption.size() - cut.Tail)
                                                     : line.Caption;
    }
    // The layout is given the width of the displayed text, not of the full one, so a cut line does
    // not widen the dialog.
    const Dialogs::TLineMeasure measure = [&](const Dialogs::TextLine& line) {
        return width(shown[{ line.Caption, line.Bold }], line.Bold);
    };
    const int buttonWidth = question ? kQuestionButtonWidth : kMessageButtonWidth;
    geometry_ = question
        ? Dialogs::LayOutQuestion(text, points_, buttons, buttonWidth, buttonWidth, showCheckbox, measure)
        : Dialogs::LayOutMessage(text, points_, buttonWidth, showCheckbox, measure);

    SetWindowTextW(window_, FromCp1252(options.Title).c_str());
    // Any other kind gives no icon, and the picture is then hidden.
    const wchar_t* icon = iconKind == TIconKind::Error ? IDI_ERROR
        : iconKind == TIconKind::Question              ? IDI_QUESTION
        : iconKind == TIconKind::Information           ? IDI_INFORMATION
                                                       : nullptr;
    ShowWindow(picture_, icon ? SW_SHOWNA : SW_HIDE);
    if (icon) {
        SendMessageW(picture_, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
        PlaceDesigned(
            picture_, Dialogs::kPictureLeft, geometry_.PictureTop, kPictureExtent, kPictureExtent, dpi);
        SetAccessibleName(picture_, PictureName(iconKind));
    }
    // A whole line in a tooltip wraps within the work area.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, (work.right - work.left) / 2);
    std::wstring description;
    // Walks the labels rather than the lines, so that labels left over from a longer earlier text
    // are hidden and lose their tooltip.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        HWND label = lines_[i];
        if (i >= geometry_.Lines.size()) {
            ShowWindow(label, SW_HIDE);
            SetLineTip(label, {});
            continue;
        }
        const Dialogs::TextLine& line = geometry_.Lines[i];
        const std::wstring caption = FromCp1252(shown[{ line.Caption, line.Bold }]);
        HFONT lineFont = line.Bold ? boldFont_ : font_;
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(lineFont), FALSE);
        SetWindowTextW(label, caption.c_str());
        // The label is measured in device pixels with its own font instead of scaling the designed
        // width back, where rounding could clip the last character.
        const SIZE size = MeasureText(label, lineFont, caption);
        SetWindowPos(label, nullptr, Scale(Dialogs::kTextLeft, dpi),
            Scale(Dialogs::LineTop(static_cast<int>(i) + 1, geometry_.LineHeight), dpi), size.cx, size.cy,
            SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(label, SW_SHOWNA);
        // A cut line's tooltip is its whole text; a whole one has none.
        std::wstring whole = FromCp1252(line.Caption);
        SetLineTip(label, whole != caption ? TipText(whole) : std::wstring());
        // The full lines are joined with single spaces, so "A" and "B" become "A B" even when one
        // is displayed cut.
        description += (description.empty() ? L"" : L" ") + whole;
    }
    SetAccessibleDescription(window_, description);

    if (question) {
        // Captions are taken by fixed position: 0 to 2 for Ja, Nein and Abbruch, 3 for the check
        // box. A hidden button keeps its position, so the list does not shift when fewer buttons
        // are shown.
        const std::array<std::pair<HWND, TButtons>, 3> row { { { ja_, TButtons::Ja },
            { nein_, TButtons::Nein }, { abbruch_, TButtons::Abbruch } } };
        const std::array<const char*, 3> designed { kCaptionJa, kCaptionNein, kCaptionAbbruch };
        for (std::size_t i = 0; i < row.size(); ++i) {
            SetWindowTextW(row[i].first, Caption(buttonTexts, i, designed[i]).c_str());
            ShowWindow(row[i].first, Shows(buttons, row[i].second) ? SW_SHOWNA : SW_HIDE);
        }
        if (geometry_.Buttons) {
            PlaceDesigned(ja_, geometry_.Buttons->Ja, geometry_.ButtonTop, buttonWidth, kButtonHeight, dpi);
            PlaceDesigned(
                nein_, geometry_.Buttons->Nein, geometry_.ButtonTop, buttonWidth, kButtonHeight, dpi);
            PlaceDesigned(
                abbruch_, geometry_.Buttons->Abbruch, geometry_.ButtonTop, buttonWidth, kButtonHeight, dpi);
        }
        SetWindowTextW(checkbox_, Caption(buttonTexts, 3, kQuestionCheckbox).c_str());
    } else {
        // In a message the captions are OK's at 0 and the check box's at 1.
        SetWindowTextW(ok_, Caption(buttonTexts, 0, kCaptionOK).c_str());
        PlaceDesigned(ok_, geometry_.Buttons->Ja, geometry_.ButtonTop, buttonWidth, kButtonHeight, dpi);
        ShowWindow(ok_, SW_SHOWNA);
        SetWindowTextW(checkbox_, Caption(buttonTexts, 1, kMessageCheckbox).c_str());
    }
    SendMessageW(checkbox_, BM_SETCHECK, BST_UNCHECKED, 0);
    PlaceDesigned(checkbox_, kCheckboxLeft, geometry_.CheckboxTop, kCheckboxWidth, kCheckboxHeight, dpi);
    ShowWindow(checkbox_, showCheckbox ? SW_SHOWNA : SW_HIDE);

    return OuterSize(Scale(geometry_.ClientWidth, static_cast<UINT>(dpi)),
        Scale(geometry_.ClientHeight, static_cast<UINT>(dpi)), kStyle, kExStyle, dpi);
}

void TDialogWindow::ResolutionChanged(UINT dpi, const RECT& suggested)
{
    // Moved to a monitor of another resolution: laid out again for it, where the system
    // suggests, and all of it on that monitor's work area.
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Works from the options Execute saved in shown_. The suggested rectangle supplies only the
    // position; the size comes from the new layout, as text widths need not scale evenly.
    const SIZE outer = LayOut(shown_, dpi, work);
    const Dialogs::TPoint at = Dialogs::KeepOnScreen({ suggested.left, suggested.top },
        { outer.cx, outer.cy }, { work.left, work.top, work.right - work.left, work.bottom - work.top });
    placedAt_ = { at.X, at.Y };
    SetWindowPos(window_, nullptr, at.X, at.Y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

// Blocks until the dialog is answered. A call made while a showing is running returns the
// dismissing answer at once and leaves that showing untouched.
TAnswer TDialogWindow::Execute(const TQuestionOptions& options)
{
    if (running_)
        return Dismissed();
    const bool question = kind_ == TKind::Question;
    HWND owner = options.OwnerForm;
    shown_ = options;
    // The dialog goes to its owner's monitor first, so that it measures at that resolution.
    const RECT work = MonitorRect(owner, true);
    SetWindowPos(window_, nullptr, work.left, work.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    const SIZE outer = LayOut(shown_, static_cast<UINT>(Dpi()), work);
    // The outer size decides the place: centred over the owner's frame, then on the screen.
    placedAt_ = DialogPlace(owner, outer);
    // For a top-level window this index sets the owner, which keeps the dialog above it.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetWindowPos(window_, HWND_TOPMOST, placedAt_.x, placedAt_.y, outer.cx, outer.cy, SWP_NOACTIVATE);

    // Preset, so that a loop ending without Finish still yields the dismissing answer.
    answer_ = Dismissed();
    // Set only after the moves above: a WM_DPICHANGED they cause is ignored by Handle, since
    // LayOut has already been given the resolution explicitly.
    running_ = true;
    const std::optional<TAnswer> defaultButton = options.DefaultButton;
    RunModal(
        window_, owner,
        [&]() -> HWND {
            HWND focus = question ? (defaultButton == TAnswer::Ja    ? ja_
                                 : defaultButton == TAnswer::Nein    ? nein_
                                 : defaultButton == TAnswer::Abbruch ? abbruch_
                                                                     : nullptr)
                                  : ok_;
            // Without a usable default, focus goes to the first visible tab stop. If the default
            // is Nein but only Ja and Abbruch are shown, that is Ja. IsWindowVisible is false for
            // children of a hidden window, so the test makes sense only once the dialog is shown.
            if (!focus || !IsWindowVisible(focus))
                focus = GetNextDlgTabItem(window_, nullptr, FALSE);
            return focus;
        },
        running_, [this](const MSG& message) { return TakeKey(message); });
    running_ = false;
    return answer_;
}

// Returns true for a key it has acted on and false for one left to normal processing. Messages for
// windows other than the dialog and its children are not touched.
bool TDialogWindow::TakeKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    const bool question = kind_ == TKind::Question;
    if (message.wParam == VK_ESCAPE) {
        Finish(Dismissed());
        return true;
    }
    if (message.wParam != VK_RETURN)
        return false;
    // Enter presses the focused button; the message dialog's Enter is always its OK.
    if (!question) {
        Finish(TAnswer::Ja);
        return true;
    }
    HWND focus = GetFocus();
    // BM_CLICK makes the button send WM_COMMAND, so Enter takes the same path through Handle as a
    // mouse click. With the check box focused, Enter is not taken here.
    if (focus == ja_ || focus == nein_ || focus == abbruch_) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Only records the answer and clears the flag; hiding the window is not done here. The posted
// message matters because a loop waiting for input would not notice the changed flag by itself.
void TDialogWindow::Finish(TAnswer answer)
{
    answer_ = answer;
    running_ = false;
    // Wakes the loop in Execute.
    PostMessageW(window_, WM_NULL, 0, 0);
}

// Forwards to the object stored in the window's user data, with default handling while there is
// none.
LRESULT CALLBACK TDialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = reinterpret_cast<TDialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return dialog ? dialog->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TDialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdJa:
            Finish(TAnswer::Ja);
            return 0;
        case kIdNein:
            Finish(TAnswer::Nein);
            return 0;
        case kIdAbbruch:
        // IDCANCEL and IDOK are the standard identifiers that dialog keyboard handling sends, so
        // they are accepted beside the dialog's own.
        case IDCANCEL:
            Finish(Dismissed());
            return 0;
        case kIdOK:
        case IDOK:
            // A question has no OK button, so there the command is swallowed without an answer.
            if (kind_ == TKind::Message)
                Finish(TAnswer::Ja);
            return 0;
        default:
            break;
        }
        break;
    // Not passed on, because DefWindowProcW would destroy the window, which the next Execute
    // needs.
    case WM_CLOSE:
        Finish(Dismissed());
        return 0;
    // Gives labels and the check box the dialog's own background colour. The brush belongs to the
    // system and must not be deleted.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case 0x02E0: // WM_DPICHANGED: the dialog moved to a monitor of another resolution
        // The high word carries the new resolution, and lParam points to the rectangle the system
        // suggests.
        if (running_)
            ResolutionChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace Win32Ui
