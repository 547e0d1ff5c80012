// SPDX-License-Identifier: MIT
#include "twindowprogram.h"

#include "accessiblename.h"
#include "errorbox.h"
#include "tsearchguard.h"

#include "wicpicture.h"
#include "win32util.h"

#include "deleterequest.h"
#include "deletetexts.h"
#include "deleteworkflow.h"
#include "dialoglayout.h"
#include "hostdirectories.h"
#include "inputfile.h"
#include "itemlist.h"
#include "langprobe.h"
#include "previewlookup.h"
#include "restore.h"
#include "restorebundle.h"
#include "texts.h"
#include "windowtexts.h"

#include <exception>
#include <span>

namespace Win32Ui {

namespace {

using Removal::TItemKind;
using Texts::Txt;

// The history dialog's texts in the interface language.
THistoryCaptions HistoryCaptions()
{
    THistoryCaptions captions;
    captions.Title = std::string(Texts::kProgramName) + " \x97 " + Txt(Texts::TxtHistoryTitle);
    // The list is named after the dialog's subject, as the Qt history names its list.
    captions.ListName = Txt(Texts::TxtHistoryTitle);
    captions.Time = Txt(Texts::TxtHistoryTime);
    captions.Kind = Txt(Texts::TxtHistoryKind);
    captions.Name = Txt(Texts::TxtHistoryName);
    captions.State = Txt(Texts::TxtHistoryState);
    captions.Restore = Txt(Texts::TxtHistoryRestore);
    captions.Close = Txt(Texts::TxtClose);
    captions.NothingToRestore = Txt(Texts::TxtNothingToRestore);
    return captions;
}

} // namespace

class TWindowProgram::TRunning {
public:
    explicit TRunning(TMainWindow& window)
        : window_(window)
    {
        window_.SetRunning(true);
    }
    ~TRunning() { window_.SetRunning(false); }
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;

private:
    TMainWindow& window_;
};

TWindowProgram::TWindowProgram(Platform::TWinePrefix prefix)
    : TForwardingWindow(window_) // bound only: window_ is made before any call reaches it
    , prefix_(prefix)
    , fileSystem_(std::move(prefix))
{
    // A failure must not leave a window procedure as an exception: it is shown, as the Qt
    // window shows it, and the window goes on.
    window_.SetHandlers({
        [this](TItemKind kind) { Guarded([&] { ShowPreview(kind); }); },
        [this](TItemKind kind) { Guarded([&] { DeleteSelected(kind); }); },
        [this](TItemKind kind) {
            int count = 0;
            Guarded([&] { count = LoadList(kind); });
            return count;
        },
        [this] { Guarded([&] { RestoreFromHistory(); }); },
    });
}

void TWindowProgram::ApplyLanguage()
{
    TMainCaptions captions;
    captions.Title = Texts::kWindowCaption;
    captions.FurnitureTab = Txt(Texts::TxtFurnitureTab);
    captions.GadgetTab = Txt(Texts::TxtGadgetTab);
    captions.DeleteFurniture = Txt(Texts::TxtDeleteFurniture);
    captions.DeleteGadget = Txt(Texts::TxtDeleteGadget);
    captions.Close = Txt(Texts::TxtClose);
    captions.Restore = Txt(Texts::TxtRestoreButton);
    captions.Status = Txt(Texts::TxtStatus);
    captions.Yes = Txt(Texts::TxtYes);
    captions.No = Txt(Texts::TxtNo);
    captions.ProgramName = Texts::kProgramName;
    captions.Done = Txt(Texts::TxtDone);
    captions.Error = Txt(Texts::TxtError);
    window_.ApplyCaptions(captions);
}

bool TWindowProgram::StartUp()
{
    const Host::THostDirectories directories = Host::ReadDirectories(prefix_);
    agencyDir_ = directories.AgencyDir;
    importDir_ = directories.ImportDir;
    noInstallation_ = directories.NoInstallation;
    Texts::SetInterfaceLanguage(Platform::GetUILanguage(*Platform::SystemLanguageSource()));
    // The window stands behind the message: it shows the language's captions already.
    ApplyLanguage();
    if (directories.NoInstallation) {
        window_.ShowMessage(Txt(Texts::TxtNoInstallation));
        return false;
    }
    LoadBothLists();
    return true;
}

void TWindowProgram::AfterShowing()
{
    Removal::OfferInterruptedRun(*this, Removal::TRestorePlace { prefix_ });
}

void TWindowProgram::RestoreFromHistory()
{
    if (window_.Busy() || noInstallation_)
        return;
    // From the history's opening to the run's end: a close request and a delete press wait.
    const TRunning running(window_);
    Removal::RestoreThroughHistory(*this, Removal::TRestorePlace { prefix_ });
}

std::vector<Removal::TBundleInfo> TWindowProgram::ChooseFromHistory(
    const Removal::THistory& history, const std::vector<std::size_t>& offered, const std::string& note)
{
    std::vector<Removal::TBundleInfo> chosen;
    for (const std::size_t row :
        history_.Execute(history, offered, note, window_.Handle(), HistoryCaptions()))
        chosen.push_back(history.Bundles[row]);
    return chosen;
}

std::string TWindowProgram::NameForQuestion(
    TItemKind kind, const std::string& displayText, const std::string& valueName) const
{
    return Catalogue::NameForQuestion(
        kind == TItemKind::Furniture ? furniture_ : gadgets_, displayText, valueName);
}

int TWindowProgram::FillList(TItemKind kind)
{
    const bool furniture = kind == TItemKind::Furniture;
    auto& items = furniture ? furniture_ : gadgets_;
    const auto collation = Catalogue::CollationLanguage(Texts::LangIndex());
    items = furniture ? Catalogue::LoadFurnitureItems(prefix_, collation)
                      : Catalogue::LoadGadgetItems(prefix_, collation);
    // New items: nothing known of their previews.
    previewMisses_.Clear();
    const int count = window_.SetLines(kind, Catalogue::ListLines(items));
    if (count == 0)
        ShowFoundPreview(kind, nullptr); // an emptied list shows no item's preview
    return count;
}

void TWindowProgram::LoadBothLists()
{
    FillList(TItemKind::Furniture);
    FillList(TItemKind::Gadget);
    // Both first items' previews in one walk of each picture tree.
    Catalogue::TMoebelItem* furniture = SelectedItem(TItemKind::Furniture);
    Catalogue::TMoebelItem* gadget = SelectedItem(TItemKind::Gadget);
    std::vector<Catalogue::TPreviewRequest> requests;
    if (furniture)
        requests.push_back({ furniture, true });
    if (gadget)
        requests.push_back({ gadget, false });
    previewMisses_.SetRoots(Catalogue::PictureTreeRoots(fileSystem_, agencyDir_));
    TSearchGuard guard(window_);
    Catalogue::LookupPreviews(fileSystem_, agencyDir_, requests, [&guard] { guard.Tick(); });
    for (const Catalogue::TPreviewRequest& request : requests)
        if (request.Item->PreviewFile().empty())
            previewMisses_.NoteMiss(request.Item);
    if (furniture)
        ShowFoundPreview(TItemKind::Furniture, furniture);
    if (gadget)
        ShowFoundPreview(TItemKind::Gadget, gadget);
}

int TWindowProgram::LoadList(TItemKind kind)
{
    const int count = FillList(kind);
    if (count > 0)
        ShowPreview(kind);
    return count;
}

Catalogue::TMoebelItem* TWindowProgram::SelectedItem(TItemKind kind)
{
    auto& items = kind == TItemKind::Furniture ? furniture_ : gadgets_;
    const auto index = window_.Selected(kind);
    if (!index || *index >= items.size())
        return nullptr;
    return items[*index].get();
}

void TWindowProgram::ShowPreview(TItemKind kind)
{
    Catalogue::TMoebelItem* item = SelectedItem(kind);
    if (!item)
        return;
    // The window takes no input while the search runs, and shows itself busy when it runs
    // long. A search that found nothing is not made again while the picture trees stay.
    TSearchGuard guard(window_);
    previewMisses_.SetRoots(Catalogue::PictureTreeRoots(fileSystem_, agencyDir_));
    if (!previewMisses_.KnownMiss(item)) {
        Catalogue::LookupPreview(
            fileSystem_, agencyDir_, *item, kind == TItemKind::Furniture, [&guard] { guard.Tick(); });
        if (item->PreviewFile().empty())
            previewMisses_.NoteMiss(item);
    }
    ShowFoundPreview(kind, item);
}

void TWindowProgram::ShowFoundPreview(TItemKind kind, const Catalogue::TMoebelItem* item)
{
    TFramedImageView& view = window_.View(kind);
    std::optional<TDecodedPicture> picture;
    if (item && !item->PreviewFile().empty()) {
        if (const auto hostPath = fileSystem_.ToHostPath(item->PreviewFile())) {
            try {
                const std::string bytes = Platform::ReadFileBytes(*hostPath, item->PreviewFile());
                picture = DecodePicture(
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {});
            } catch (const std::exception&) {
                // A damaged or vanished picture shows as an empty view.
            }
        }
    }
    const bool shown = picture.has_value();
    view.SetPicture(std::move(picture));
    AnnotateControl(view.Handle(),
        FromCp1252(item ? Dialogs::VisibleText(item->DisplayText()) : Txt(Texts::TxtNoPreview)),
        FromCp1252(Txt(shown ? Texts::TxtPreviewShown : Texts::TxtNoPreview)));
}

void TWindowProgram::DeleteSelected(TItemKind kind)
{
    const Catalogue::TMoebelItem* item = SelectedItem(kind);
    if (!item)
        return;
    Removal::TDeleteRequest request = Removal::DeleteRequestFor(kind, *item, agencyDir_, importDir_);
    request.NameInQuestion = Removal::OnOneLine(
        NameForQuestion(kind, std::string(item->DisplayText()), std::string(item->ValueName())));
    const Removal::TDeleteTexts texts = Removal::DeleteTexts(kind == TItemKind::Furniture);
    window_.SetDeletingKind(kind);
    // From the press to the run's end, the question included: a second press starts nothing.
    const TRunning running(window_);
    Removal::RunDeleteWorkflow(window_, fileSystem_, request, texts);
}

void TWindowProgram::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        ShowError(window_.Handle(), error);
    }
}

void ShowError(HWND owner, const std::exception& error)
{
    // Paths in the platform's messages are UTF-8, the program's own texts CP1252.
    const std::string_view what = error.what();
    const bool utf8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, what.data(),
                          static_cast<int>(what.size()), nullptr, 0)
        > 0;
    const std::wstring text = utf8 ? FromUtf8(what) : FromCp1252(what);
    ShowErrorBox(owner, text, FromCp1252(Texts::kProgramName));
}

} // namespace Win32Ui
