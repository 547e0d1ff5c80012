// SPDX-License-Identifier: MIT
#include "thistorywindow.h"

#include "dialoglayout.h"
#include "win32util.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

namespace Win32Ui {

namespace {

// Shows the rows of a removal history in a modal list dialog and returns the indices of the rows
// chosen for restoring. Execute drives one showing from start to end: it builds the controls,
// fills the list, lays everything out for the owner's monitor, runs the modal loop and destroys
// the window. Meanwhile window messages reach Handle through Procedure, keys pass through TakeKey
// first, and Finish ends the loop. A list index and the row's index in the history are the same
// number throughout, so no mapping is kept. history_ and captions_ point at the caller's objects
// and are set just for the time of Execute.
constexpr wchar_t kHistoryClass[] = L"THistoryForm";
// LayOut hands these two styles to OuterSize as well, so the computed frame follows a change made
// here. WS_VISIBLE is left out: the window stays hidden while it is filled and laid out.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The designed geometry (pixels at 96 per inch).
constexpr int kFontPoints = 9;
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kClientWidth = 600;
constexpr int kListHeight = 220;
constexpr int kMinListHeight = 60;
// Two margins, two buttons of the designed width and the gap between them: 24 + 178 + 8 = 210.
constexpr int kMinClientWidth = 2 * kMargin + 2 * 89 + kGap;
constexpr int kLineHeight = 17;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr int kButtonPadding = 24;
constexpr int kCellPadding = 16;

// Sets a cell to the right of the first column; the first column's text goes in with the row
// itself in Fill. The wide copy has to live until SendMessageW returns, as the list reads it
// during the call.
void SetCell(HWND list, int row, int column, const std::string& text)
{
    std::wstring wide = FromCp1252(text);
    LVITEMW item {};
    item.iSubItem = column;
    item.pszText = wide.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

} // namespace

THistoryWindow::~THistoryWindow()
{
    // This holds when the object goes away while its window still exists; after a finished Execute
    // window_ is null. The default procedure is put in first, so that the messages sent by
    // DestroyWindow no longer reach the object being destroyed.
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

// Builds the hidden window and its controls, without sizes: the 100 by 100 pixels are a
// placeholder until PlaceOver. The class is registered with the default procedure, and Procedure
// is put in after the object pointer is stored, so it finds the pointer from its first message on.
void THistoryWindow::Create(const THistoryCaptions& captions)
{
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES };
    InitCommonControlsEx(&controls);
    RegisterWindowClass(kHistoryClass, DefWindowProcW, COLOR_BTNFACE, false);
    window_ = CreateWindowExW(kExStyle, kHistoryClass, FromCp1252(captions.Title).c_str(), kStyle, 0, 0, 100,
        100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&THistoryWindow::Procedure));

    // The focus order is the creation order: the list, Restore, Close.
    note_ = NewChild(window_, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdHistoryNote);
    list_ = NewChild(window_, WC_LISTVIEWW, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
        kIdHistoryList, WS_EX_CLIENTEDGE);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    empty_ = NewChild(window_, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdHistoryEmpty);
    restore_ = NewChild(window_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kIdHistoryRestore);
    close_ = NewChild(window_, WC_BUTTONW, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kIdHistoryClose);

    const std::array<const std::string*, 4> headings { &captions.Time, &captions.Kind, &captions.Name,
        &captions.State };
    for (std::size_t i = 0; i < headings.size(); ++i) {
        std::wstring text = FromCp1252(*headings[i]);
        LVCOLUMNW column {};
        // No width is given here; FitColumns sets it once the font is known.
        column.mask = LVCF_TEXT | LVCF_SUBITEM;
        column.pszText = text.data();
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    SetWindowTextW(empty_, FromCp1252(captions.NothingToRestore).c_str());
    SetWindowTextW(restore_, FromCp1252(captions.Restore).c_str());
    SetWindowTextW(close_, FromCp1252(captions.Close).c_str());
    SetAccessibleName(list_, FromCp1252(captions.ListName));
}

// Inserts the rows in the history's order, then selects the wanted ones. The list has no sorting
// style, so row i lands at index i, which Damaged, SelectedRows and the tips rely on. The
// selecting sends LVN_ITEMCHANGED to Handle, so history_ and the buttons have to exist by now.
void THistoryWindow::Fill(const std::vector<std::size_t>& selected)
{
    const std::vector<Removal::THistoryRow>& rows = history_->Rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        std::wstring time = FromCp1252(rows[i].Time);
        item.pszText = time.data();
        const auto at
            = static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetCell(list_, at, 1, rows[i].Kind);
        SetCell(list_, at, 2, rows[i].Name);
        SetCell(list_, at, 3, rows[i].State);
    }
    bool first = true;
    for (const std::size_t row : selected) {
        // Rows that cannot be put back are passed over one by one, so an offer may end up
        // selecting fewer rows than it names, or none.
        if (!Removal::RowsRestorable(*history_, { row }))
            continue;
        LVITEMW state {};
        // The keyboard focus mark goes to the first row that is really selected, which is also the
        // one scrolled into view.
        state.stateMask = LVIS_SELECTED | (first ? LVIS_FOCUSED : 0u);
        state.state = state.stateMask;
        SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        if (first)
            SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
        first = false;
    }
}

// Measures with the list's current font, so LayOut calls it after WM_SETFONT. With no rows the
// headings alone decide the widths.
void THistoryWindow::FitColumns(const THistoryCaptions& captions, UINT dpi)
{
    // Each column as wide as its widest cell or its heading, with the list's own margins.
    const auto width = [this](const std::string& text) {
        return static_cast<int>(
            SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(FromCp1252(text).c_str())));
    };
    const std::array<const std::string*, 4> headings { &captions.Time, &captions.Kind, &captions.Name,
        &captions.State };
    for (std::size_t column = 0; column < headings.size(); ++column) {
        int widest = width(*headings[column]);
        for (const Removal::THistoryRow& row : history_->Rows) {
            const std::array<const std::string*, 4> cells { &row.Time, &row.Kind, &row.Name, &row.State };
            widest = std::max(widest, width(*cells[column]));
        }
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, column, widest + Scale(kCellPadding, dpi));
    }
}

// Works in designed pixels throughout and scales when placing: the work area is unscaled first,
// the width chosen, then top runs down the controls and ends as the height. It reads history_,
// captions_ and noteText_, so all three have to be set before the first call. It may run again for
// another resolution and then replaces the font.
SIZE THistoryWindow::LayOut(UINT dpi, const RECT& work)
{
    dpi_ = dpi;
    DeleteObject(font_);
    font_ = CreateDialogFont(kFontPoints, false, dpi);
    for (HWND control : { note_, list_, empty_, restore_, close_ })
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // No wider and no taller than the work area: the list gives up the room.
    const SIZE frame = OuterSize(0, 0, kStyle, kExStyle, dpi);
    // A work area smaller than the frame counts as no room instead of a negative size; the minimum
    // sizes below then apply.
    const int roomWidth = Unscale(std::max<int>(0, work.right - work.left - frame.cx), dpi);
    const int roomHeight = Unscale(std::max<int>(0, work.bottom - work.top - frame.cy), dpi);
    const int width = std::max(kMinClientWidth, std::min(kClientWidth, roomWidth));
    const int inner = width - 2 * kMargin;

    int top = kMargin;
    ShowWindow(note_, noteText_.empty() ? SW_HIDE : SW_SHOWNA);
    int noteHeight = 0;
    if (!noteText_.empty()) {
        const std::wstring text = FromCp1252(noteText_);
        SetWindowTextW(note_, text.c_str());
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, font_);
        // DT_CALCRECT draws nothing: it keeps the width given here and extends the bottom to fit
        // the wrapped lines. The dialog font has to be selected, as the device context starts with
        // another one.
        RECT measured { 0, 0, Scale(inner, dpi), 0 };
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        noteHeight = Unscale(measured.bottom - measured.top, dpi);
        top += noteHeight + kGap;
    }
    const bool emptyShown = !Removal::FirstRestorable(*history_);
    ShowWindow(empty_, emptyShown ? SW_SHOWNA : SW_HIDE);
    // What stands under the list: its gap, the line for an empty choice if shown, the buttons and
    // the margin. Without note and line that is 8 + 25 + 12 = 45. In a room 200 high the list gets
    // 200 - 12 - 45 = 143, and the height comes to 12 + 143 + 8 + 25 + 12 = 200 again.
    const int below = (emptyShown ? kLineHeight + kGap : 0) + kGap + kButtonHeight + kMargin;
    const int listHeight = std::max(kMinListHeight, std::min(kListHeight, roomHeight - top - below));
    if (!noteText_.empty())
        PlaceDesigned(note_, kMargin, kMargin, inner, noteHeight, dpi);
    PlaceDesigned(list_, kMargin, top, inner, listHeight, dpi);
    top += listHeight + kGap;
    if (emptyShown) {
        PlaceDesigned(empty_, kMargin, top, inner, kLineHeight, dpi);
        top += kLineHeight + kGap;
    }
    // Both buttons as wide as the wider caption needs, at least the designed width.
    int buttonWidth = kButtonWidth;
    for (HWND button : { restore_, close_ }) {
        wchar_t caption[128] {};
        GetWindowTextW(button, caption, 128);
        buttonWidth
            = std::max(buttonWidth, Unscale(MeasureText(button, font_, caption).cx, dpi) + kButtonPadding);
    }
    // Long captions may not push the buttons out of the window. At the full width of 600 each gets
    // at most (576 - 8) / 2 = 284; at the minimum of 210 the limit is (186 - 8) / 2 = 89, just the
    // designed width.
    buttonWidth = std::min(buttonWidth, (inner - kGap) / 2);
    PlaceDesigned(close_, width - kMargin - buttonWidth, top, buttonWidth, kButtonHeight, dpi);
    PlaceDesigned(restore_, width - kMargin - 2 * buttonWidth - kGap, top, buttonWidth, kButtonHeight, dpi);
    const int height = top + kButtonHeight + kMargin;
    FitColumns(*captions_, dpi);
    return OuterSize(Scale(width, dpi), Scale(height, dpi), kStyle, kExStyle, dpi);
}

void THistoryWindow::PlaceOver(HWND owner)
{
    // The dialog goes to its owner's monitor first, so that it measures at that resolution.
    const RECT work = MonitorRect(owner, true);
    // This move can already bring a WM_DPICHANGED, and with it a LayOut through ResolutionChanged.
    // Execute therefore sets captions_ and noteText_ before it calls PlaceOver.
    SetWindowPos(window_, nullptr, work.left, work.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    const SIZE outer = LayOut(WindowDpi(window_), work);
    // The outer size decides the place: centred over the owner's frame, then on the screen.
    placedAt_ = DialogPlace(owner, outer);
    // The window was created without an owner. For a top-level window this index sets the owner,
    // which keeps the dialog above it.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetWindowPos(window_, HWND_TOP, placedAt_.x, placedAt_.y, outer.cx, outer.cy, SWP_NOACTIVATE);
}

void THistoryWindow::ResolutionChanged(UINT dpi, const RECT& suggested)
{
    // Moved to a monitor of another resolution: laid out again for it, where the system
    // suggests, and all of it on that monitor's work area.
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const SIZE outer = LayOut(dpi, work);
    // Of the suggested rectangle just the corner is used; the size comes from LayOut. KeepOnScreen
    // takes the work area as corner and size, so right and bottom are converted.
    const Dialogs::TPoint at = Dialogs::KeepOnScreen({ suggested.left, suggested.top },
        { outer.cx, outer.cy }, { work.left, work.top, work.right - work.left, work.bottom - work.top });
    placedAt_ = { at.X, at.Y };
    SetWindowPos(window_, nullptr, at.X, at.Y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

std::vector<std::size_t> THistoryWindow::Execute(const Removal::THistory& history,
    const std::vector<std::size_t>& offered, const std::string& note, HWND owner,
    const THistoryCaptions& captions)
{
    // A call made while the modal loop runs, from a handled message for instance, returns no rows
    // and leaves the shown dialog alone.
    if (running_)
        return {};
    // Procedure passes messages to Handle from here on, as it tests this pointer; the
    // notifications of Fill need that.
    history_ = &history;
    chosen_.clear();
    Create(captions);
    std::vector<std::size_t> selected = offered;
    if (selected.empty())
        if (const auto first = Removal::FirstRestorable(history))
            selected.push_back(*first);
    Fill(selected);
    captions_ = &captions;
    // The note belongs to the offer: without offered rows it is dropped, and LayOut hides its
    // control.
    noteText_ = offered.empty() ? std::string() : note;
    PlaceOver(owner);
    // Sets the state of Restore even if Fill selected nothing and so sent no notification. The
    // choice of the first focus below reads that state.
    SelectionChanged();

    // Modal: the owner takes no input until the dialog closes. The offer is taken with
    // Restore; otherwise the list has the focus while there is something to restore.
    running_ = true;
    RunModal(
        window_, owner,
        [&] { return !IsWindowEnabled(restore_) ? close_
                  : offered.empty()             ? list_
                                                : restore_; }, running_,
        [this](const MSG& message) { return TakeKey(message); });
    running_ = false;
    // The destruction sends messages too; they go to the default procedure, since Handle would
    // work on a dialog that is coming apart.
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    DestroyWindow(window_);
    window_ = nullptr;
    history_ = nullptr;
    captions_ = nullptr;
    return chosen_;
}

// Takes an index as the list reports it. The sign is tested before the cast, because -1 would turn
// into a huge unsigned number; an index outside the rows counts as not damaged.
bool THistoryWindow::Damaged(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < history_->Rows.size()
        && history_->Rows[static_cast<std::size_t>(row)].Damaged;
}

// Starting from -1, each call returns the next selected index after the given one, and -1 at the
// end. With rows 1 and 4 selected the calls give 1, 4, -1 and the result is { 1, 4 }, in ascending
// order and thus in the history's order.
std::vector<std::size_t> THistoryWindow::SelectedRows() const
{
    std::vector<std::size_t> rows;
    int row = -1;
    while ((row = static_cast<int>(
                SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)))
        >= 0)
        rows.push_back(static_cast<std::size_t>(row));
    return rows;
}

void THistoryWindow::SelectionChanged()
{
    EnableWindow(restore_, Removal::RowsRestorable(*history_, SelectedRows()));
}

// Reached from the button, from Enter on the list and from a double click. The last two do not
// depend on the button being enabled, so the rows are tested again, and an unsuitable selection
// leaves the dialog open.
void THistoryWindow::Restore()
{
    const std::vector<std::size_t> rows = SelectedRows();
    if (!Removal::RowsRestorable(*history_, rows))
        return;
    chosen_ = rows;
    Finish();
}

// Ends the loop but leaves chosen_ alone: a way out that cancels has to clear it first. The window
// itself is destroyed in Execute.
void THistoryWindow::Finish()
{
    running_ = false;
    // Wakes the loop in Execute.
    PostMessageW(window_, WM_NULL, 0, 0);
}

// Gets the messages of the modal loop before they are dispatched; true means the key is used up.
// Keys for windows other than the dialog and its controls are left alone.
bool THistoryWindow::TakeKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    if (message.wParam == VK_ESCAPE) {
        chosen_.clear();
        Finish();
        return true;
    }
    if (message.wParam != VK_RETURN)
        return false;
    // Enter presses the focused button; on the list it restores.
    HWND focus = GetFocus();
    // BM_CLICK comes back as a WM_COMMAND to Handle, so the key and the mouse take the same path.
    if (focus == restore_ || focus == close_) {
        SendMessageW(focus, BM_CLICK, 0, 0);
        return true;
    }
    if (focus == list_) {
        Restore();
        return true;
    }
    return false;
}

LRESULT CALLBACK THistoryWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null until Create stores it, and history_ is null outside Execute; both cases
    // get the default handling.
    auto* dialog = reinterpret_cast<THistoryWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return dialog && dialog->history_ ? dialog->Handle(message, wParam, lParam)
                                      : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT THistoryWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdHistoryRestore:
            Restore();
            return 0;
        case kIdHistoryClose:
        case IDCANCEL:
            chosen_.clear();
            Finish();
            return 0;
        default:
            break;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != list_)
            break;
        switch (header->code) {
        case LVN_ITEMCHANGING: {
            // A damaged bundle's row is never selected.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // TRUE refuses the change. Just the gaining of the selection is refused, so focus
            // changes and deselecting still go through on a damaged row.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED)
                && Damaged(change->iItem))
                return TRUE;
            return FALSE;
        }
        case LVN_ITEMCHANGED:
            // Moving the selection sends this for the row that loses it and for the one that gains
            // it, so the button is worked out anew each time.
            SelectionChanged();
            return 0;
        case LVN_ITEMACTIVATE:
            Restore();
            return 0;
        case LVN_GETINFOTIPW: {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
            if (tip->iItem < 0 || static_cast<std::size_t>(tip->iItem) >= history_->Rows.size()
                || tip->cchTextMax <= 0)
                return 0;
            tip_ = FromCp1252(history_->Rows[static_cast<std::size_t>(tip->iItem)].Tip);
            // Copies at most cchTextMax - 1 characters and ends them with a null, so a longer tip
            // is cut. The test above keeps out a buffer without room for that null.
            lstrcpynW(tip->pszText, tip_.c_str(), tip->cchTextMax);
            return 0;
        }
        case NM_CUSTOMDRAW: {
            // Damaged rows are drawn greyed.
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            // The list reports its single rows just when the first stage is answered with this
            // value; without it no row would turn grey.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT
                && Damaged(static_cast<int>(draw->nmcd.dwItemSpec)))
                draw->clrText = GetSysColor(COLOR_GRAYTEXT);
            return CDRF_DODEFAULT;
        }
        default:
            break;
        }
        break;
    }
    case WM_CLOSE:
        chosen_.clear();
        Finish();
        return 0;
    case WM_CTLCOLORSTATIC:
        // The text background and the returned brush have the same colour, so the labels blend
        // into the dialog. System colour brushes belong to the system and are not deleted.
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case 0x02E0: // WM_DPICHANGED: the dialog moved to a monitor of another resolution
        ResolutionChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace Win32Ui
