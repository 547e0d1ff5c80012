// SPDX-License-Identifier: MIT
#include "tmainwindow.h"

#include "accessiblename.h"
#include "dialoglayout.h"
#include "win32util.h"

#include <commctrl.h>

#include <array>

namespace Win32Ui {

namespace {

// Builds the main form, two tab pages with a sorted drop-down list, a delete button and a picture
// each, and passes the user's actions on to the callbacks in handlers_. Messages arrive at Handle
// through Procedure, and those of the page controls through SheetProcedure. Since the lists sort
// themselves, each line carries its index in the vector given to SetLines, and tips and selections
// are looked up by that index. The constructor creates the controls, then tips, captions and
// layout, each step needing the one before. During a run BeginBusy and EndBusy enclose the work,
// and ShowStatus keeps messages flowing.
constexpr wchar_t kMainClass[] = L"TMainForm";
constexpr wchar_t kPanelClass[] = L"TStatusPanel";
constexpr wchar_t kSheetClass[] = L"TTabSheet";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// The designed geometry (pixels at 96 per inch), as the form was drawn.
constexpr int kClientWidth = 492;
constexpr int kClientHeight = 433;
constexpr POINT kDesignedPosition { 257, 170 };
// Rectangles are written as left, top, left + width, top + height. The tab control ends at 16 +
// 460 = 476, which leaves the same 16 pixels to the right edge of 492 as on the left.
constexpr RECT kPageControl { 16, 40, 16 + 460, 40 + 339 };
constexpr RECT kCombo { 24, 28, 24 + 249, 28 + 23 };
// A drop-down combo box takes the height of its opened list from its window height, so LayOut adds
// this to the 23 of the closed box and asks for 223.
constexpr int kComboDropHeight = 200;
constexpr RECT kDeleteButton { 288, 26, 288 + 145, 26 + 25 };
constexpr RECT kView { 24, 71, 24 + 220, 71 + 220 };
constexpr RECT kOKKnopf { 344, 396, 344 + 131, 396 + 25 };
// In line with the close button and as large, at the left edge of the tabs.
constexpr RECT kRestoreKnopf { 16, 396, 16 + 131, 396 + 25 };
constexpr SIZE kStatusPanel { 257, 97 };
constexpr POINT kStatusTitle { 24, 24 };
constexpr RECT kStatusLabel { 24, 50, 24 + 210, 50 + 15 };
constexpr std::uint32_t kStatusHoldMs = 500;
constexpr int kFontPoints = 9;

// The captions the form is built with (CP1252), until the language's are applied.
const TMainCaptions kDesigned { "Ostrel-M\xf6"
                                "bel-Uninstaller",
    "M\xf6"
    "bel",
    "Gegenst\xe4nde", "L\xf6schen", "L\xf6schen",
    "Schlie\xdf"
    "en",
    "Wiederherstellen\x85", "Status", "Ja", "Nein", "Zorvik", "OK", "Fehler" };

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The panel draws just its face and raised edge; its two labels are child windows and paint
    // themselves. EndPaint has to follow BeginPaint, which marks the area as painted, or WM_PAINT
    // would come again.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A page of the tab control: its controls' notifications go to the main window.
LRESULT CALLBACK SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Sent, not posted, because the control waits for the answer, such as the brush for a
        // WM_CTLCOLOR message. The control identifier travels along in WM_COMMAND, so Handle can
        // tell the pages apart.
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The designed rectangle and origin are unscaled pixels; PlaceDesigned gets the dpi along with
// them.
void PlaceScaled(HWND control, const RECT& designed, POINT origin, UINT dpi, int extraHeight = 0)
{
    PlaceDesigned(control, origin.x + designed.left, origin.y + designed.top, designed.right - designed.left,
        designed.bottom - designed.top + extraHeight, dpi);
}

} // namespace

TMainWindow::TMainWindow()
{
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES };
    InitCommonControlsEx(&controls);
    RegisterWindowClass(kMainClass, &TMainWindow::Procedure, COLOR_BTNFACE, true);
    RegisterWindowClass(kPanelClass, PanelProcedure, COLOR_BTNFACE, true);
    RegisterWindowClass(kSheetClass, SheetProcedure, COLOR_BTNFACE, true);
    // The last argument comes back in WM_NCCREATE, where Procedure stores it. window_ is still
    // null until this call returns, so the messages of the creation get the default handling.
    window_ = CreateWindowExW(kExStyle, kMainClass, FromCp1252(kDesigned.Title).c_str(), kStyle,
        kDesignedPosition.x, kDesignedPosition.y, kClientWidth, kClientHeight, nullptr, nullptr,
        GetModuleHandleW(nullptr), this);
    CreateControls();
    CreateTips();
    captions_ = kDesigned;
    // No font exists yet, so this call sets the texts without a layout; LayOut follows as soon as
    // dpi_ is known.
    ApplyCaptions(kDesigned);

    // The designed place, kept when the window fits the screen's work area, else moved onto it.
    dpi_ = WindowDpi(window_);
    LayOut(dpi_);
    // The designed size is that of the client area; the frame is added before the window is fitted
    // to the screen.
    const SIZE outer
        = OuterSize(Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_), kStyle, kExStyle, dpi_);
    const RECT work = MonitorRect(window_, true);
    const Dialogs::TPoint at
        = Dialogs::KeepOnScreen({ Scale(kDesignedPosition.x, dpi_), Scale(kDesignedPosition.y, dpi_) },
            { outer.cx, outer.cy }, { work.left, work.top, work.right - work.left, work.bottom - work.top });
    SetWindowPos(window_, nullptr, at.X, at.Y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    HideStatusPanel();
    // Ctrl+Z has no menu entry; the key arrives in Handle as a WM_COMMAND with this identifier.
    ACCEL undo { FVIRTKEY | FCONTROL, 'Z', kIdUndo };
    shortcuts_ = CreateAcceleratorTableW(&undo, 1);
}

TMainWindow::~TMainWindow()
{
    if (shortcuts_)
        DestroyAcceleratorTable(shortcuts_);
    // The subclass holds a pointer to this object, so it goes while the object is whole. If the
    // window was closed before, DropList finds no list and nothing is removed.
    for (HWND combo : { furnCombo_, gadgetCombo_ })
        if (HWND list = DropList(combo))
            RemoveWindowSubclass(list, DropListProcedure, 0);
    if (IsWindow(window_)) {
        // Without the pointer Procedure falls back to the default, so a destruction from here does
        // not reach WM_DESTROY in Handle and posts no quit message.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // The fonts go after the window, as its controls use them until they are destroyed.
    DeleteObject(font_);
    DeleteObject(boldFont_);
}

void TMainWindow::CreateControls()
{
    // The pages are children of the tab control, so they lie over its pane, and the focus
    // goes from the tab control into the shown page's controls, then to the close button.
    pageControl_ = NewChild(window_, WC_TABCONTROLW,
        WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, kIdPageControl, WS_EX_CONTROLPARENT);
    // The two tabs start without text; ApplyCaptions names them. The structure wants a writable
    // pointer, but inserting just reads the text.
    TCITEMW item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(pageControl_, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SendMessageW(pageControl_, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
    // The furniture sheet starts visible and the gadget sheet hidden, matching the first tab,
    // which is the selected one at the start.
    moebelSheet_ = NewChild(
        pageControl_, kSheetClass, WS_VISIBLE | WS_CLIPCHILDREN, kIdMoebelSheet, WS_EX_CONTROLPARENT);
    gadgetSheet_ = NewChild(pageControl_, kSheetClass, WS_CLIPCHILDREN, kIdGadgetSheet, WS_EX_CONTROLPARENT);

    furnCombo_ = NewChild(moebelSheet_, WC_COMBOBOXW,
        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, kIdFurnCombo);
    delMoebel_
        = NewChild(moebelSheet_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kIdDelMoebelKnopf);
    // The empty rectangle is a placeholder; LayOut gives the view its place, like the other
    // controls.
    moebelImage_ = std::make_unique<TFramedImageView>(moebelSheet_, kIdMoebelImage, RECT {});
    gadgetCombo_ = NewChild(gadgetSheet_, WC_COMBOBOXW,
        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, kIdGadgetCombo);
    delGadget_
        = NewChild(gadgetSheet_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kIdDelGadgetKnopf);
    gadgetImage_ = std::make_unique<TFramedImageView>(gadgetSheet_, kIdGadgetImage, RECT {});
    // The focus goes from the pages to the restore button, then to the close button.
    restoreKnopf_ = NewChild(
        window_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | WS_CLIPSIBLINGS, kIdRestoreKnopf);
    okKnopf_ = NewChild(
        window_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | WS_CLIPSIBLINGS, kIdOKKnopf);

    // Above everything when shown.
    statusPanel_ = NewChild(window_, kPanelClass, WS_CLIPSIBLINGS, kIdStatusPanel);
    statusTitle_ = NewChild(statusPanel_, WC_STATICW, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kIdStatusTitle);
    statusLabel_ = NewChild(
        statusPanel_, WC_STATICW, WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kIdStatusLabel);
}

// Makes new fonts for dpi and places every control from the designed geometry. It runs again after
// new captions and after a change of resolution, so it must not depend on the previous layout. The
// outer window is not sized here; the constructor and WM_DPICHANGED do that.
void TMainWindow::LayOut(UINT dpi)
{
    DeleteObject(font_);
    DeleteObject(boldFont_);
    font_ = CreateDialogFont(kFontPoints, false, dpi);
    boldFont_ = CreateDialogFont(kFontPoints, true, dpi);
    for (HWND control : { pageControl_, furnCombo_, delMoebel_, gadgetCombo_, delGadget_, restoreKnopf_,
             okKnopf_, statusLabel_ })
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    SendMessageW(statusTitle_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), TRUE);
    moebelImage_->SetFont(font_);
    gadgetImage_->SetFont(font_);

    PlaceScaled(pageControl_, kPageControl, {}, dpi);
    // A page covers the tab control's display area; its controls stand at their designed
    // places on it.
    RECT display;
    GetClientRect(pageControl_, &display);
    // Turns the tab control's client area into the part below its tabs. The tabs' height depends
    // on the font, so the font has to be set and the control placed before this. The result is in
    // the control's own coordinates, which suit the sheets, its children.
    SendMessageW(pageControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (HWND sheet : { moebelSheet_, gadgetSheet_ })
        SetWindowPos(sheet, nullptr, display.left, display.top, display.right - display.left,
            display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND combo : { furnCombo_, gadgetCombo_ })
        PlaceScaled(combo, kCombo, {}, dpi, kComboDropHeight);
    for (HWND button : { delMoebel_, delGadget_ })
        PlaceScaled(button, kDeleteButton, {}, dpi);
    PlaceScaled(moebelImage_->Handle(), kView, {}, dpi);
    PlaceScaled(gadgetImage_->Handle(), kView, {}, dpi);
    PlaceScaled(okKnopf_, kOKKnopf, {}, dpi);
    PlaceScaled(restoreKnopf_, kRestoreKnopf, {}, dpi);

    // Sized but not moved: ShowStatusPanel works out the position whenever it shows the panel.
    SetWindowPos(statusPanel_, nullptr, 0, 0, Scale(kStatusPanel.cx, dpi), Scale(kStatusPanel.cy, dpi),
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The title has no designed size; it takes that of its text in the bold font, so a new caption
    // needs a new layout.
    const SIZE title = MeasureText(statusTitle_, boldFont_, FromCp1252(captions_.Status));
    SetWindowPos(statusTitle_, nullptr, Scale(kStatusTitle.x, dpi), Scale(kStatusTitle.y, dpi), title.cx,
        title.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceScaled(statusLabel_, kStatusLabel, {}, dpi);
}

// Can be called at any time to switch the language. The copy in captions_ comes first, because
// DescribeSelectedLine and LayOut read the texts from there, as do the later dialogs.
void TMainWindow::ApplyCaptions(const TMainCaptions& captions)
{
    captions_ = captions;
    SetWindowTextW(window_, FromCp1252(captions.Title).c_str());
    const std::array<std::string, 2> tabs { captions.FurnitureTab, captions.GadgetTab };
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        std::wstring text = FromCp1252(tabs[i]);
        TCITEMW item {};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(pageControl_, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    SetWindowTextW(delMoebel_, FromCp1252(captions.DeleteFurniture).c_str());
    SetWindowTextW(delGadget_, FromCp1252(captions.DeleteGadget).c_str());
    SetWindowTextW(okKnopf_, FromCp1252(captions.Close).c_str());
    SetWindowTextW(restoreKnopf_, FromCp1252(captions.Restore).c_str());
    SetWindowTextW(statusTitle_, FromCp1252(captions.Status).c_str());
    SetWindowTextW(statusLabel_, L"");
    // A list is named after its page; the page control after the pages it holds.
    DescribeSelectedLine(Removal::TItemKind::Furniture);
    DescribeSelectedLine(Removal::TItemKind::Gadget);
    SetAccessibleName(pageControl_, FromCp1252(captions.FurnitureTab + ", " + captions.GadgetTab));
    SetAccessibleName(statusPanel_, FromCp1252(captions.Status));
    // Tells the constructor's first call, when there are no fonts and no dpi yet, from later ones,
    // when the title's size has to follow its new text.
    if (font_)
        LayOut(dpi_);
}

HWND TMainWindow::Combo(Removal::TItemKind kind) const
{
    return kind == Removal::TItemKind::Furniture ? furnCombo_ : gadgetCombo_;
}

TFramedImageView& TMainWindow::View(Removal::TItemKind kind)
{
    return kind == Removal::TItemKind::Furniture ? *moebelImage_ : *gadgetImage_;
}

// Replaces a page's lines, selects the first one in sorted order and returns how many the list
// holds. Given "Stuhl" and "Bett", the list sorts "Bett" to the top: position 0 carries the index
// 1, position 1 the index 0. The tips stay in the order of lines and are found through that index.
int TMainWindow::SetLines(Removal::TItemKind kind, const std::vector<Catalogue::TListLine>& lines)
{
    HWND combo = Combo(kind);
    std::vector<std::wstring>& tips = kind == Removal::TItemKind::Furniture ? furnitureTips_ : gadgetTips_;
    tips.clear();
    tips.reserve(lines.size());
    // Redrawing is off during the refill to avoid flicker. Switching it on again does not repaint
    // what was missed, hence the InvalidateRect below.
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        tips.push_back(FromCp1252(lines[i].Tip));
        const LRESULT at = SendMessageW(
            combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromCp1252(lines[i].Caption).c_str()));
        // A negative result means that the line was not added, so there is no entry to give an
        // index to.
        if (at >= 0)
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, nullptr, TRUE);
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (count > 0)
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the description is renewed here. For the same reason
    // handlers_.Selected is not called; a caller that needs the new selection asks Selected.
    DescribeSelectedLine(kind);
    return count;
}

// Takes a position in the sorted list, not an index into the tips. Callers may pass -1 for no
// line, or a position left from before a refill; both give an empty text when out of range.
std::wstring TMainWindow::LineTip(Removal::TItemKind kind, int at) const
{
    HWND combo = Combo(kind);
    if (at < 0 || at >= static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)))
        return {};
    const auto index
        = static_cast<std::size_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const std::vector<std::wstring>& tips
        = kind == Removal::TItemKind::Furniture ? furnitureTips_ : gadgetTips_;
    // A failed CB_GETITEMDATA returns -1, which as an unsigned number is larger than any index and
    // ends here as an empty text.
    return index < tips.size() ? tips[index] : std::wstring();
}

// The opened list is a window of its own and no child of the combo box, so the system is asked for
// it. Null comes back for a missing or already destroyed combo.
HWND TMainWindow::DropList(HWND combo)
{
    COMBOBOXINFO info {};
    info.cbSize = sizeof info;
    return combo && GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

void TMainWindow::CreateTips()
{
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    // A long caption's tip wraps instead of running off the screen.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, Scale(400, WindowDpi(window_)));
    for (HWND combo : { furnCombo_, gadgetCombo_ }) {
        HWND list = DropList(combo);
        for (HWND tool : { combo, list }) {
            if (!tool)
                continue;
            TTTOOLINFOW info {};
            info.cbSize = sizeof info;
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = window_;
            info.uId = reinterpret_cast<UINT_PTR>(tool);
            // The tooltip stores no text but asks window_ for it with TTN_GETDISPINFOW whenever it
            // is about to show. So refilled lists and new captions need no update here.
            info.lpszText = LPSTR_TEXTCALLBACKW;
            SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        if (list) {
            // The destructor removes the subclass with the same procedure and the same identifier
            // 0; the two have to match.
            SetWindowSubclass(list, DropListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
            const Removal::TItemKind kind
                = combo == furnCombo_ ? Removal::TItemKind::Furniture : Removal::TItemKind::Gadget;
            // A screen reader reads a line by its tip where its caption does not tell it apart.
            AnnotateChildren(
                list, [this, kind](long child) { return LineTip(kind, static_cast<int>(child) - 1); });
        }
    }
}

LRESULT CALLBACK TMainWindow::DropListProcedure(
    HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message == WM_MOUSEMOVE) {
        // Another line under the mouse: the shown tip goes, and the next one is that line's.
        auto* self = reinterpret_cast<TMainWindow*>(data);
        // The low word is the line nearest to the point; the high word is nonzero when the point
        // lies outside the list's client area, which counts here as no line.
        const auto hit = static_cast<DWORD>(SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam));
        const int line = HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
        if (line != self->hoveredLine_) {
            // Stored before the tip is dismissed, because TipFor reads it when the tooltip asks
            // for the next text.
            self->hoveredLine_ = line;
            SendMessageW(self->tips_, TTM_POP, 0, 0);
        }
    }
    // The move is passed on in every case; the list needs it to highlight the line under the
    // mouse.
    return DefSubclassProc(list, message, wParam, lParam);
}

// Over the closed box the tip is that of the selected line, over the opened list that of the line
// under the mouse. A control that is neither gets an empty text.
std::wstring TMainWindow::TipFor(HWND control) const
{
    for (const Removal::TItemKind kind : { Removal::TItemKind::Furniture, Removal::TItemKind::Gadget }) {
        HWND combo = Combo(kind);
        if (control == combo)
            return LineTip(kind, static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)));
        if (control == DropList(combo))
            return LineTip(kind, hoveredLine_);
    }
    return {};
}

void TMainWindow::DescribeSelectedLine(Removal::TItemKind kind)
{
    HWND combo = Combo(kind);
    const std::string& page
        = kind == Removal::TItemKind::Furniture ? captions_.FurnitureTab : captions_.GadgetTab;
    AnnotateControl(
        combo, FromCp1252(page), LineTip(kind, static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0))));
}

// The result is an index into the vector last given to SetLines, not the position in the sorted
// list. Nothing comes back when no line is selected, as with an empty list.
std::optional<std::size_t> TMainWindow::Selected(Removal::TItemKind kind) const
{
    HWND combo = Combo(kind);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return std::nullopt;
    return static_cast<std::size_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The indices of the lines from top to bottom as shown. For "Stuhl" and "Bett", given in that
// order, it is { 1, 0 }.
std::vector<std::size_t> TMainWindow::LineOrder(Removal::TItemKind kind) const
{
    HWND combo = Combo(kind);
    std::vector<std::size_t> order;
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        order.push_back(
            static_cast<std::size_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return order;
}

// Page 0 is the furniture page; any other number shows the gadget page.
void TMainWindow::ShowPage(int page)
{
    ShowWindow(moebelSheet_, page == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(gadgetSheet_, page == 0 ? SW_HIDE : SW_SHOW);
}

HWND TMainWindow::Control(int id) const
{
    // GetDlgItem looks at direct children alone, so each window that holds controls is asked in
    // turn. The first match wins, so an identifier must not be used twice among them.
    for (HWND parent : { window_, moebelSheet_, gadgetSheet_, statusPanel_ })
        if (HWND control = GetDlgItem(parent, id))
            return control;
    return nullptr;
}

Removal::TAnswer TMainWindow::AskQuestion(const std::string& text)
{
    TQuestionOptions question;
    question.Title = captions_.ProgramName;
    question.Text = text;
    question.IconKind = TIconKind::Question;
    question.OwnerForm = window_;
    // The default button is the one that declines, so confirming without reading does not agree to
    // the question.
    question.DefaultButton = TAnswer::Nein;
    question.Buttons = TButtons::Ja | TButtons::Nein;
    question.ButtonTexts = { captions_.Yes, captions_.No };
    question_.SetFontPointSize(kFontPoints);
    return question_.Execute(question);
}

void TMainWindow::ShowMessage(const std::string& text)
{
    TQuestionOptions message;
    message.Title = captions_.ProgramName;
    // The dialog gets the text with its line feeds converted, unlike AskQuestion and
    // ShowInformation, which pass theirs on as it is.
    message.Text = Dialogs::LinesFromLineFeeds(text);
    message.IconKind = TIconKind::Error;
    message.OwnerForm = window_;
    message_.SetFontPointSize(kFontPoints);
    message_.Execute(message);
}

void TMainWindow::ShowInformation(const std::string& text)
{
    TQuestionOptions message;
    message.Title = captions_.ProgramName;
    message.Text = text;
    message.IconKind = TIconKind::Information;
    message.OwnerForm = window_;
    message_.SetFontPointSize(kFontPoints);
    message_.Execute(message);
}

// For the message loop, before it dispatches: true means that the command has been sent and the
// message is used up. Messages to windows outside this one's children are refused, so Ctrl+Z in a
// separate dialog starts nothing.
bool TMainWindow::TranslateShortcut(MSG& message)
{
    if (!shortcuts_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    return TranslateAcceleratorW(window_, shortcuts_, &message) != 0;
}

void TMainWindow::ShowStatusPanel()
{
    // Centred by the window's outer size, placed in client coordinates, as it always was.
    RECT outer;
    GetWindowRect(window_, &outer);
    RECT panel;
    GetWindowRect(statusPanel_, &panel);
    // The division drops a remainder: an outer width of 500 gives (500 - 257) / 2 = 121 for the
    // panel at 96 per inch.
    const int left = ((outer.right - outer.left) - (panel.right - panel.left)) / 2;
    const int top = ((outer.bottom - outer.top) - (panel.bottom - panel.top)) / 2;
    SetWindowPos(statusPanel_, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    // Paints at once, as the work that follows may not return to the message loop for a while.
    UpdateWindow(statusPanel_);
}

void TMainWindow::HideStatusPanel()
{
    ShowWindow(statusPanel_, SW_HIDE);
}

// Returns no sooner than kStatusHoldMs after its start, so quick steps stay readable. Other
// handlers of this thread can run inside the call.
void TMainWindow::ShowStatus(const std::string& text)
{
    const DWORD start = GetTickCount();
    SetWindowTextW(statusLabel_, FromCp1252(text).c_str());
    UpdateWindow(statusLabel_);
    // The flag comes from comparing texts, so a caller has to pass exactly the Done or Error
    // caption to have it set.
    AnnounceText(statusLabel_, text == captions_.Done || text == captions_.Error);
    // Messages are handled while the text is held; the unsigned difference stays right
    // across a wrap of the tick counter.
    for (;;) {
        // If the counter stood at 0xFFFFFF00 and now reads 0x64, the difference is 0x164, or 356
        // ms, which leaves 144 to wait.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kStatusHoldMs)
            break;
        // Wakes early for any new message, which is then handled, and the loop works out the rest
        // of the time anew.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kStatusHoldMs - elapsed, QS_ALLINPUT);
        ProcessMessages();
    }
}

// Disabling keeps mouse and keyboard away from the window and its controls, while busy_ covers
// messages that still arrive by other ways. Each call needs its EndBusy, and calls do not nest: a
// second one would save the wait cursor as the one to return to.
void TMainWindow::BeginBusy()
{
    busy_ = true;
    savedCursor_ = GetCursor();
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EnableWindow(window_, FALSE);
}

void TMainWindow::EndBusy()
{
    EnableWindow(window_, TRUE);
    busy_ = false;
    SetCursor(savedCursor_ ? savedCursor_ : LoadCursorW(nullptr, IDC_ARROW));
}

// Empties the queue without waiting. It does not go through TranslateShortcut, so Ctrl+Z is not
// turned into a command here.
void TMainWindow::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The program's own loop ends on it once the run is over.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Reloads the list of deletingKind_, which has to be set beforehand; without a callback the count
// is 0.
int TMainWindow::ReloadList()
{
    return handlers_.Reload ? handlers_.Reload(deletingKind_) : 0;
}

LRESULT CALLBACK TMainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE has stored the pointer, others before window_ is set,
    // and Handle needs both.
    if (!self || !self->window_)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT TMainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // CBN_SELCHANGE has the value 1, the same as the mark of an accelerator command tested
        // further down, so the code alone does not tell them apart and the identifier is tested
        // too.
        if (code == CBN_SELCHANGE && (id == kIdFurnCombo || id == kIdGadgetCombo)) {
            const Removal::TItemKind kind
                = id == kIdFurnCombo ? Removal::TItemKind::Furniture : Removal::TItemKind::Gadget;
            DescribeSelectedLine(kind);
            if (handlers_.Selected)
                handlers_.Selected(kind);
            return 0;
        }
        if (code == BN_CLICKED && (id == kIdDelMoebelKnopf || id == kIdDelGadgetKnopf)) {
            // A press that arrives while a run is under way starts nothing.
            if (!Busy() && handlers_.Delete)
                handlers_.Delete(
                    id == kIdDelMoebelKnopf ? Removal::TItemKind::Furniture : Removal::TItemKind::Gadget);
            return 0;
        }
        // The button, or Ctrl+Z (an accelerator's command): no second run while one is under way.
        if ((code == BN_CLICKED && id == kIdRestoreKnopf) || (code == 1 && id == kIdUndo)) {
            if (!Busy() && handlers_.Restore)
                handlers_.Restore();
            return 0;
        }
        if (code == BN_CLICKED && id == kIdOKKnopf) {
            // Posted, so that the button finishes its click before the window goes, and closing
            // passes the busy test in WM_CLOSE.
            PostMessageW(window_, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == tips_ && header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // Kept until the next request: the tooltip reads the text after this returns.
            tipText_ = TipText(TipFor(reinterpret_cast<HWND>(info->hdr.idFrom)));
            info->lpszText = tipText_.data();
            return 0;
        }
        if (header->hwndFrom == pageControl_ && header->code == TCN_SELCHANGE) {
            ShowPage(static_cast<int>(SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        break;
    }
    case WM_ACTIVATE:
        // The focus goes back where it was when the window was left; at first to the
        // furniture list, with its focus mark shown from the start, not only after a key.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window_, focus))
                focusBefore_ = focus;
        } else if (!HIWORD(wParam)) {
            // The remembered control may have been destroyed since or lie on the hidden page; the
            // focus then goes to the furniture list.
            HWND focus = focusBefore_ && IsChild(window_, focusBefore_) && IsWindowVisible(focusBefore_)
                ? focusBefore_
                : furnCombo_;
            SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
            SetFocus(focus);
        }
        // The default handling would set the focus to the window itself and undo the choice made
        // above.
        return 0;
    case WM_SETCURSOR:
        if (Busy()) {
            // The system asks for the cursor with each mouse move, so setting it once in BeginBusy
            // would not last. TRUE stops further handling, which would bring back the class
            // cursor.
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // The window is disabled while busy, yet a close request still reaches it; closing
        // then would leave the user without the run's outcome.
        if (Busy())
            return 0;
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case 0x02E0: { // WM_DPICHANGED: the window moved to a monitor of another resolution
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The suggested rectangle is taken as it is, with its size; LayOut then fits the controls
        // to the new resolution, for which dpi_ was set first.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut(dpi_);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace Win32Ui
