// SPDX-License-Identifier: MIT
#pragma once

#include "deleteworkflow.h"
#include "fileops.h"
#include "itemlist.h"
#include "previewmisses.h"
#include "restorebundle.h"
#include "restoreflow.h"
#include "twindowdisabler.h"
#include "wineprefix.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class TItemLines;

namespace Catalogue {
class TMoebelItem;
} // namespace Catalogue
namespace Dialogs {
class TFragefenster;
class TMeldungsfenster;
} // namespace Dialogs
namespace Components {
class TFramedImage;
class TPicture;
class TWinXP;
} // namespace Components
namespace Texts {
struct TTextTable;
} // namespace Texts

// The program's main window: two tabs with the installed furniture and gadgets, each with
// its list, delete button and preview view, a close button and the status panel that the
// delete workflow and the restore flow show their progress in.
class TMainForm final : public QWidget, public Removal::IRestoreWindow {
    Q_OBJECT

public:
    // The planner's registry and drives are looked for in prefix. The window asks its
    // questions with question and gives its messages with message; both outlive it.
    TMainForm(Platform::TWinePrefix prefix, Dialogs::TFragefenster& question,
        Dialogs::TMeldungsfenster& message, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Called once by the program entry after all three windows exist, before the window
    // is first shown.
    void StartUp();
    void ReadDirectories();

    void ApplyLanguage();
    // Centres the panel by the window's outer size (frame included) against its own.
    void ShowStatusPanel() override;
    void HideStatusPanel() override;
    // Shows text in the status panel and returns after at least StatusHold() ms, handling
    // the window messages that arrive meanwhile.
    void ShowStatus(const std::string& text) override;
    // How long ShowStatus holds each text: the program keeps the default, so that a user
    // can read every step; tests shorten it.
    static constexpr std::uint32_t kDefaultStatusHoldMs = 500;
    std::uint32_t StatusHold() const { return statusHoldMs_; }
    void SetStatusHold(std::uint32_t ms) { statusHoldMs_ = ms; }

    // Each returns the number of lines its combo box holds afterwards.
    std::int32_t LoadFurnitureList();
    std::int32_t LoadGadgetList();

    void FurnComboChange();
    void GadgetComboChange();
    void DelMoebelKnopfClick();
    void DelGadgetKnopfClick();
    void OKKnopfClick();
    // Opens the history of this prefix's deletions and restores the one chosen there; the
    // newest that can be restored starts selected (Ctrl+Z does the same).
    void RestoreKnopfClick();

    // The name the title gives the prefix (UTF-8), after the program's caption; empty: none.
    void SetPrefixName(std::string name) { prefixName_ = std::move(name); }

    // The item shown in a line (row) of either list, or nullptr.
    Catalogue::TMoebelItem* ItemAt(const QComboBox& combo, int row) const;

    const Platform::TWinePrefix& Prefix() const { return prefix_; }
    const Platform::TFileSystem& FileSystem() const { return fileSystem_; }

    // The planner's directories as ReadDirectories found them (CP1252, Windows paths).
    const std::string& AgencyDir() const { return agencyDir_; }
    const std::string& ImportDir() const { return importDir_; }
    bool NoInstallation() const { return noInstallation_; }
    // Where the planner was looked for (CP1252): named below the no-installation message.
    const std::string& SearchedPlaces() const { return searchedPlaces_; }
    void SetSearchedPlaces(std::string places) { searchedPlaces_ = std::move(places); }
    // The number of lines of each list.
    std::int32_t FurnitureCount() const { return furnitureCount_; }
    std::int32_t GadgetCount() const { return gadgetCount_; }

    // The delete workflow's and the restore flow's side of the window.
    Removal::TAnswer AskQuestion(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void BeginBusy() override;
    void EndBusy() override;
    void ProcessMessages() override;
    int ReloadList() override;
    void ReloadLists() override { LoadBothLists(); }
    std::vector<Removal::TBundleInfo> ChooseFromHistory(const Removal::THistory& history,
        const std::vector<std::size_t>& offered, const std::string& note) override;
    // The item's caption in quotes, with its value name in brackets where the caption alone
    // does not tell it apart in its list, for one dialog line.
    std::string NameForQuestion(
        Removal::TItemKind kind, const std::string& displayText, const std::string& valueName) const override;

    // A deletion or a preview search is running: the window refuses to close meanwhile.
    bool Busy() const { return deletionRunning_ || previewSearches_ > 0; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void FormCreate();
    void FormActivate();
    // A deletion of this prefix that was cut off is offered back, once.
    void OfferInterruptedDeletion();
    std::string NoInstallationText() const;
    std::int32_t LoadList(Removal::TItemKind kind);
    // Loads the list's lines and selects the first, without its preview; an empty list
    // empties its view. Returns the number of lines.
    std::int32_t FillList(Removal::TItemKind kind);
    // Both lists with their first items' previews, as LoadFurnitureList and then
    // LoadGadgetList leave them, with the picture trees walked once for both.
    void LoadBothLists();
    void ShowPreview(QComboBox& combo, Components::TFramedImage& view, bool servRule);
    // Shows the item's PreviewFile (looked up already) in view, or an empty view.
    void ShowFoundPreview(Components::TFramedImage& view, const Catalogue::TMoebelItem& item);
    void DeleteSelected(Removal::TItemKind kind);
    QComboBox& Combo(Removal::TItemKind kind) const;
    void KeepStatusColours();
    void NameControls();
    void DescribePreview(Components::TFramedImage& view, const Catalogue::TMoebelItem* item);
    // Where this window restores: its prefix and the user's bundles.
    Removal::TRestorePlace RestorePlace() const;
    const Catalogue::TItemList& Items(Removal::TItemKind kind) const;
    // Keeps the designed place while all of the window fits the screen, else moves it on.
    void PlaceOnScreen();
    void ApplyTitle();
    // The picture trees the preview misses are kept for.
    void UsePictureTrees();
    void SetStartFocus();

    Platform::TWinePrefix prefix_;
    Dialogs::TFragefenster& question_;
    Dialogs::TMeldungsfenster& message_;
    Platform::TFileSystem fileSystem_;
    // The items of the lists' lines, row by row; the window owns them and releases them at
    // each load.
    Catalogue::TItemList furnitureItems_;
    Catalogue::TItemList gadgetItems_;
    bool noInstallationReported_ = false;
    // user.reg exists but cannot be read or parsed: said instead of "no installation".
    // The file as a host path; the reason in the system's words or as a text entry.
    std::string hiveFile_;
    std::string hiveSystemReason_;
    const Texts::TTextTable* hiveReason_ = nullptr;
    // user.reg's and system.reg's architectures when they differ (Wine refuses the hive).
    std::pair<std::string, std::string> hiveArches_;
    bool interruptedOffered_ = false;
    // The list the running deletion reloads, and its busy state.
    Removal::TItemKind deletingKind_ = Removal::TItemKind::Furniture;
    std::optional<TWindowDisabler> busyDisabler_;
    // From the delete press to the run's end, the question included; a second press in
    // between (the reload enables the window for the final hold) starts nothing.
    bool deletionRunning_ = false;
    int previewSearches_ = 0;
    Catalogue::TPreviewMisses previewMisses_;
    std::string prefixName_;
    // From showing until the window manager has framed the window: it is kept on screen.
    bool placing_ = false;
    QSize placedWith_;
    // The lists' names for screen readers, never shown.
    QLabel* furnComboCaption_ = nullptr;
    QLabel* gadgetComboCaption_ = nullptr;

    QLabel* Image1 = nullptr;
    Components::TPicture* image1Picture_ = nullptr; // Image1's picture: always empty
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* MoebelSheet = nullptr;
    QWidget* GadgetSheet = nullptr;
    QComboBox* FurnCombo = nullptr;
    QPushButton* DelMoebelKnopf = nullptr;
    QComboBox* GadgetCombo = nullptr;
    // The combo boxes' lines: the display texts of furnitureItems_ and gadgetItems_.
    TItemLines* furnitureLines_ = nullptr;
    TItemLines* gadgetLines_ = nullptr;
    QPushButton* DelGadgetKnopf = nullptr;
    Components::TFramedImage* MoebelImage = nullptr;
    Components::TFramedImage* GadgetImage = nullptr;
    QFrame* StatusPanel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Panel3 = nullptr;
    QPushButton* OKKnopf = nullptr;
    QPushButton* RestoreKnopf = nullptr;
    Components::TWinXP* WinXP1 = nullptr;
    std::string agencyDir_;
    std::string importDir_;
    bool noInstallation_ = true;
    std::string searchedPlaces_;
    std::int32_t furnitureCount_ = 0;
    std::int32_t gadgetCount_ = 0;
    std::uint32_t statusHoldMs_ = kDefaultStatusHoldMs;
};
