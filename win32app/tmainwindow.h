// SPDX-License-Identifier: MIT
#pragma once

// The main window as a Win32 window (window class "TMainForm"): a tab control with the
// furniture and gadget pages, each with its sorted list (a combo box, CBS_SORT: Windows'
// own order), its delete button and its preview view; the restore and close buttons (and
// Ctrl+Z, which restores as the button does); the status panel the delete workflow and the
// restore report their steps in. It is the workflow's side of the window
// (IDeleteWindow): questions, messages, the status panel with its holds, the busy state.
// What the lists hold and what a press does come from the caller (the program's start),
// which owns the catalogue and the workflow.

#include "ideletewindow.h"
#include "itemkind.h"
#include "itemlist.h"
#include "tdialogwindow.h"
#include "tframedimageview.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Win32Ui {

// Control identifiers, for the keyboard and for programs that drive the window.
inline constexpr int kIdPageControl = 1000;
inline constexpr int kIdFurnCombo = 1001;
inline constexpr int kIdDelMoebelKnopf = 1002;
inline constexpr int kIdGadgetCombo = 1003;
inline constexpr int kIdDelGadgetKnopf = 1004;
inline constexpr int kIdMoebelImage = 1005;
inline constexpr int kIdGadgetImage = 1006;
inline constexpr int kIdOKKnopf = 1007;
inline constexpr int kIdStatusPanel = 1008;
inline constexpr int kIdStatusTitle = 1009; // "Label1"
inline constexpr int kIdStatusLabel = 1010;
inline constexpr int kIdMoebelSheet = 1011;
inline constexpr int kIdGadgetSheet = 1012;
inline constexpr int kIdRestoreKnopf = 1013;
// The command Ctrl+Z gives (an accelerator of the main window).
inline constexpr int kIdUndo = 1014;

// The window's texts in the interface language (CP1252).
struct TMainCaptions {
    std::string Title;
    std::string FurnitureTab;
    std::string GadgetTab;
    std::string DeleteFurniture;
    std::string DeleteGadget;
    std::string Close;
    std::string Restore;
    std::string Status;
    std::string Yes;
    std::string No;
    std::string ProgramName = "Zorvik";
    // The run's last status texts, announced to assistive technology as its outcome.
    std::string Done;
    std::string Error;
};

class TMainWindow final : public Removal::IDeleteWindow {
public:
    // What the window asks of its caller. Each may be empty.
    struct THandlers {
        // The user chose another line of a list.
        std::function<void(Removal::TItemKind)> Selected;
        // The delete button of a page was pressed (never during a run).
        std::function<void(Removal::TItemKind)> Delete;
        // The workflow asks for the list of kind to be loaded again; returns its lines.
        std::function<int(Removal::TItemKind)> Reload;
        // The restore button or Ctrl+Z (never during a run).
        std::function<void()> Restore;
    };

    TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;
    ~TMainWindow() override;

    HWND Handle() const { return window_; }
    // A control of the window by its identifier, on whichever page it is.
    HWND Control(int id) const;
    void SetHandlers(THandlers handlers) { handlers_ = std::move(handlers); }
    void ApplyCaptions(const TMainCaptions& captions);
    // The window's keyboard shortcuts (Ctrl+Z) for a message of the program's loop; true when
    // it was one and has been handled.
    bool TranslateShortcut(MSG& message);

    // Fills a list with lines (CP1252); the box sorts them by caption. The first line is
    // selected. A line's tip is its tooltip (the closed list's for the selected line, the
    // open list's for the line under the mouse) and the open list's accessible name of the
    // line; the selected line's tip is the list's accessible description. Returns the
    // number of lines.
    int SetLines(Removal::TItemKind kind, const std::vector<Catalogue::TListLine>& lines);
    // The tip of the box's line at (its order), empty when the caption says it all.
    std::wstring LineTip(Removal::TItemKind kind, int at) const;
    // The index (into the texts given) of the selected line, if any.
    std::optional<std::size_t> Selected(Removal::TItemKind kind) const;
    // The index of each line in the box's order.
    std::vector<std::size_t> LineOrder(Removal::TItemKind kind) const;
    TFramedImageView& View(Removal::TItemKind kind);
    // The deleting kind is the list ReloadList reloads.
    void SetDeletingKind(Removal::TItemKind kind) { deletingKind_ = kind; }
    // A run (the question included) is under way: a second delete and a close are ignored.
    void SetRunning(bool running) { running_ = running; }
    bool Busy() const { return running_ || busy_; }

    // The workflow's side.
    Removal::TAnswer AskQuestion(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    // A modal message with the information picture.
    void ShowInformation(const std::string& text);
    void ShowStatusPanel() override;
    void HideStatusPanel() override;
    void ShowStatus(const std::string& text) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ProcessMessages() override;
    int ReloadList() override;

    TDialogWindow& Question() { return question_; }
    TDialogWindow& Message() { return message_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Puts every control at its designed place scaled to dpi, in fonts of that resolution.
    void LayOut(UINT dpi);
    void ShowPage(int page);
    HWND Combo(Removal::TItemKind kind) const;
    // The open list of a combo box.
    static HWND DropList(HWND combo);
    // Tooltips for both lists, closed and open.
    void CreateTips();
    // The list's accessible name (its page) and description (the selected line's tip).
    void DescribeSelectedLine(Removal::TItemKind kind);
    // The tooltip's text for the tool of control.
    std::wstring TipFor(HWND control) const;
    static LRESULT CALLBACK DropListProcedure(
        HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);

    HWND window_ = nullptr;
    HWND pageControl_ = nullptr;
    HWND moebelSheet_ = nullptr;
    HWND gadgetSheet_ = nullptr;
    HWND furnCombo_ = nullptr;
    HWND delMoebel_ = nullptr;
    HWND gadgetCombo_ = nullptr;
    HWND delGadget_ = nullptr;
    HWND okKnopf_ = nullptr;
    HWND restoreKnopf_ = nullptr;
    HACCEL shortcuts_ = nullptr;
    HWND tips_ = nullptr;
    // The control that had the focus when the window was last left.
    HWND focusBefore_ = nullptr;
    std::wstring tipText_;
    // Each list's tips by the index of the lines as given (the lines' item data).
    std::vector<std::wstring> furnitureTips_;
    std::vector<std::wstring> gadgetTips_;
    // The open list's line under the mouse, so that its tooltip follows the line.
    int hoveredLine_ = -1;
    HWND statusPanel_ = nullptr;
    HWND statusTitle_ = nullptr;
    HWND statusLabel_ = nullptr;
    std::unique_ptr<TFramedImageView> moebelImage_;
    std::unique_ptr<TFramedImageView> gadgetImage_;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    UINT dpi_ = 96;
    TDialogWindow question_ { TDialogWindow::TKind::Question };
    TDialogWindow message_ { TDialogWindow::TKind::Message };
    TMainCaptions captions_;
    THandlers handlers_;
    Removal::TItemKind deletingKind_ = Removal::TItemKind::Furniture;
    bool running_ = false;
    bool busy_ = false;
    HCURSOR savedCursor_ = nullptr;
};

} // namespace Win32Ui
