// SPDX-License-Identifier: MIT
#pragma once

// The history dialog as a Win32 window (window class "THistoryForm"): the history's rows in
// a report list view (time, kind, caption, state), the damaged bundles greyed and never
// selected, a note above the list when restoring together is offered, a line when nothing
// can be restored, and Restore / Close. Several rows may be selected; Restore is enabled
// while every selected row is a bundle that can still be put back. Placed as the question
// is: by its outer size centred over the owner window and kept on its screen, in the
// system's dialog font at 9 points, designed pixels scaled by the monitor's resolution (laid
// out again when it moves to a monitor of another one), and never wider or taller than the
// screen's work area.

#include "restorehistory.h"
#include "win32util.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Win32Ui {

// Control identifiers, for the keyboard and for programs that drive the dialog.
inline constexpr int kIdHistoryList = 201;
inline constexpr int kIdHistoryRestore = 202;
inline constexpr int kIdHistoryClose = 203;
inline constexpr int kIdHistoryNote = 204;
inline constexpr int kIdHistoryEmpty = 205;

// The dialog's texts in the interface language (CP1252).
struct THistoryCaptions {
    std::string Title = "Zorvik";
    std::string ListName; // the list's name for a screen reader
    std::string Time;
    std::string Kind;
    std::string Name;
    std::string State;
    std::string Restore;
    std::string Close;
    std::string NothingToRestore;
};

class THistoryWindow {
public:
    THistoryWindow() = default;
    THistoryWindow(const THistoryWindow&) = delete;
    THistoryWindow& operator=(const THistoryWindow&) = delete;
    ~THistoryWindow();

    // Shows history modally over owner. offered: the rows to select, with note above the
    // list and the focus on Restore; empty: the first restorable row is selected and the
    // list has the focus. The rows chosen with Restore (bundles of the history, in its
    // order); none when the dialog was closed.
    std::vector<std::size_t> Execute(const Removal::THistory& history,
        const std::vector<std::size_t>& offered, const std::string& note, HWND owner,
        const THistoryCaptions& captions);

    // While shown: the window, where its frame went, and the resolution it is laid out at.
    HWND Handle() const { return window_; }
    POINT PlacedAt() const { return placedAt_; }
    UINT Dpi() const { return dpi_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create(const THistoryCaptions& captions);
    void Fill(const std::vector<std::size_t>& selected);
    void FitColumns(const THistoryCaptions& captions, UINT dpi);
    // Places the controls at dpi in fonts of that resolution, for a monitor of that work
    // area; returns the window's outer size.
    SIZE LayOut(UINT dpi, const RECT& work);
    // Lays the dialog out at the owner's monitor's resolution and centres it over owner.
    void PlaceOver(HWND owner);
    // WM_DPICHANGED: laid out again at dpi, placed at the suggested rectangle on its monitor.
    void ResolutionChanged(UINT dpi, const RECT& suggested);
    std::vector<std::size_t> SelectedRows() const;
    void SelectionChanged();
    void Restore();
    void Finish();
    bool TakeKey(const MSG& message);
    bool Damaged(int row) const;

    const Removal::THistory* history_ = nullptr;
    const THistoryCaptions* captions_ = nullptr;
    std::string noteText_;
    UINT dpi_ = kDesignedDpi;
    HWND window_ = nullptr;
    HWND note_ = nullptr;
    HWND list_ = nullptr;
    HWND empty_ = nullptr;
    HWND restore_ = nullptr;
    HWND close_ = nullptr;
    HFONT font_ = nullptr;
    bool running_ = false;
    std::vector<std::size_t> chosen_;
    std::wstring tip_;
    POINT placedAt_ {};
};

} // namespace Win32Ui
