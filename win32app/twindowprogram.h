// SPDX-License-Identifier: MIT
#pragma once

// The window program: the main window over the planner's installation on this machine.
// It reads the planner's directories and both lists through the catalogue, shows the
// selected items' previews, runs the delete workflow for a press, the restore flow for the
// restore button and Ctrl+Z (with the history dialog), and offers an interrupted deletion
// back once; the same libraries as the Qt window's.

#include "thistorywindow.h"
#include "tmainwindow.h"

#include "restoreflow.h"

#include "fileops.h"
#include "itemlist.h"
#include "previewmisses.h"
#include "tmoebelitem.h"
#include "wineprefix.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win32Ui {

class TWindowProgram final : public Removal::TForwardingWindow<Removal::IRestoreWindow> {
public:
    explicit TWindowProgram(Platform::TWinePrefix prefix);

    TMainWindow& Window() { return window_; }
    THistoryWindow& History() { return history_; }

    // The directories, the language and both lists; false (after the message) when no
    // installation is found.
    bool StartUp();
    // What follows the first showing: an interrupted deletion offered back.
    void AfterShowing();
    // The history of this installation's deletions, and a restore of the one chosen there.
    void RestoreFromHistory();

    // The restore flow's side: the main window's dialogs, status panel and busy state (the
    // delete workflow's calls, forwarded to it), both lists, the history dialog.
    void ShowInformation(const std::string& text) override { window_.ShowInformation(text); }
    void ReloadLists() override { LoadBothLists(); }
    std::vector<Removal::TBundleInfo> ChooseFromHistory(const Removal::THistory& history,
        const std::vector<std::size_t>& offered, const std::string& note) override;
    std::string NameForQuestion(
        Removal::TItemKind kind, const std::string& displayText, const std::string& valueName) const override;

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
    // The window's run flag from a press to the run's end.
    class TRunning;

    Platform::TWinePrefix prefix_;
    Platform::TFileSystem fileSystem_;
    TMainWindow window_;
    THistoryWindow history_;
    bool noInstallation_ = true;
    std::string agencyDir_;
    std::string importDir_;
    Catalogue::TItemList furniture_;
    Catalogue::TItemList gadgets_;
    // Items whose search found nothing, not searched again while the picture trees stay.
    Catalogue::TPreviewMisses previewMisses_;
};

// A failure's message in an error box over owner.
void ShowError(HWND owner, const std::exception& error);

} // namespace Win32Ui
