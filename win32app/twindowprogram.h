// SPDX-License-Identifier: MIT
#pragma once

// The window program: the main window over the planner's installation on this machine.
// It reads the planner's directories and both lists through the catalogue, shows the
// selected items' previews, runs the delete workflow for a press, and offers an
// interrupted deletion back once; the same libraries as the Qt window's.

#include "tmainwindow.h"

#include "fileops.h"
#include "itemlist.h"
#include "tmoebelitem.h"
#include "wineprefix.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win32Ui {

class TWindowProgram {
public:
    explicit TWindowProgram(Platform::TWinePrefix prefix);

    TMainWindow& Window() { return window_; }

    // The directories, the language and both lists; false (after the message) when no
    // installation is found.
    bool StartUp();
    // What follows the first showing: an interrupted deletion offered back.
    void AfterShowing();

private:
    int FillList(Removal::TItemKind kind);
    void LoadBothLists();
    int LoadList(Removal::TItemKind kind);
    void ShowPreview(Removal::TItemKind kind);
    void ShowFoundPreview(Removal::TItemKind kind, const Catalogue::TMoebelItem* item);
    Catalogue::TMoebelItem* SelectedItem(Removal::TItemKind kind);
    void DeleteSelected(Removal::TItemKind kind);
    void ApplyLanguage();
    void Guarded(const std::function<void()>& action);

    Platform::TWinePrefix prefix_;
    Platform::TFileSystem fileSystem_;
    TMainWindow window_;
    std::string agencyDir_;
    std::string importDir_;
    Catalogue::TItemList furniture_;
    Catalogue::TItemList gadgets_;
};

// A failure's message in an error box over owner.
void ShowError(HWND owner, const std::exception& error);

} // namespace Win32Ui
