// SPDX-License-Identifier: MIT
#include "tmainform.h"

#include "registry.h"

#include "deleterequest.h"
#include "deletetexts.h"
#include "deleteworkflow.h"
#include "guardedcall.h"
#include "hostdirectories.h"
#include "itemlist.h"
#include "langprobe.h"
#include "previewlookup.h"
#include "qtext.h"
#include "restoreflow.h"
#include "tbulkupdate.h"
#include "texts.h"
#include "textutil.h"
#include "thistoryform.h"
#include "tickcounter.h"
#include "tinputguard.h"
#include "titemlines.h"
#include "twindowdisabler.h"
#include "windowtexts.h"

#include "dialoglayout.h"
#include "qtgeometry.h"
#include "tfragefenster.h"
#include "tframedimage.h"
#include "tmeldungsfenster.h"
#include "tpicture.h"
#include "tvisibleaccessible.h"
#include "twinxp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Each "%s" of the pattern in turn gets the next value; a value is never read as a pattern.
std::string FillIn(std::string pattern, std::initializer_list<std::string> values)
{
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t at = pattern.find("%s", from);
        if (at == std::string::npos)
            break;
        pattern.replace(at, 2, value);
        from = at + value.size();
    }
    return pattern;
}

// The text entry for a hive problem that is not the system's own error.
const Texts::TTextTable* HiveReasonText(Host::THiveProblem problem)
{
    switch (problem) {
    case Host::THiveProblem::ByteOrderMark:
        return &Texts::TxtHiveByteOrderMark;
    case Host::THiveProblem::NulBytes:
        return &Texts::TxtHiveNulBytes;
    case Host::THiveProblem::NotWineHeader:
        return &Texts::TxtHiveNotWineHeader;
    case Host::THiveProblem::Malformed:
        return &Texts::TxtHiveMalformed;
    case Host::THiveProblem::None:
    case Host::THiveProblem::Unreadable:
    case Host::THiveProblem::ForeignArchitecture:
        break;
    }
    return nullptr;
}

constexpr int kClientWidth = 492;
constexpr int kClientHeight = 433;

// The German captions the form is built with, so that a window whose installation was not
// found still reads sensibly; ApplyLanguage replaces them (CP1252).
constexpr const char* kDesignedCaption = "Ostrel-M\xf6"
                                         "bel-Uninstaller";
constexpr const char* kDesignedMoebelSheet = "M\xf6"
                                             "bel";
constexpr const char* kDesignedGadgetSheet = "Gegenst\xe4nde";
constexpr const char* kDesignedDelete = "L\xf6schen";
constexpr const char* kDesignedClose = "Schlie\xdf"
                                       "en";
constexpr const char* kDesignedStatus = "Status";
constexpr const char* kDesignedRestore = "Wiederherstellen\x85";
const QPoint kDesignedPosition(257, 170);

QString Q(const std::string& cp1252)
{
    return Platform::ToQString(cp1252);
}

QString Q(const char* cp1252)
{
    return Platform::ToQString(cp1252);
}

QFrame* NewPanel(QWidget* parent, const char* name, const QRect& place)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(place);
    return panel;
}

QComboBox* NewCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setGeometry(24, 28, 249, 23);
    return combo;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QRect& place, const char* caption)
{
    auto* button = new QPushButton(Q(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

Components::TFramedImage* NewView(QWidget* parent, const char* name)
{
    auto* view = new Components::TFramedImage(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setGeometry(24, 71, 220, 220);
    return view;
}

} // namespace

TMainForm::TMainForm(Platform::TWinePrefix prefix, Dialogs::TFragefenster& question,
    Dialogs::TMeldungsfenster& message, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , prefix_(prefix)
    , question_(question)
    , message_(message)
    , fileSystem_(std::move(prefix))
{
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(Q(kDesignedCaption));
    QFont designedFont(QStringLiteral("Arial"));
    designedFont.setPixelSize(12);
    setFont(designedFont);
    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignedPosition);
    // A screen reader meets the main window as a frame, with its shown controls only.
    Dialogs::PresentShownChildrenOnly(*this, QAccessible::Window);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(584, 0, 49, 41);
    Image1->hide();
    image1Picture_ = new Components::TPicture(Image1);
    image1Picture_->setObjectName(QStringLiteral("Picture"));

    Panel1 = NewPanel(this, "Panel1", QRect(0, 0, kClientWidth, 24));
    Panel2 = NewPanel(this, "Panel2", QRect(0, 24, kClientWidth, 371));

    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(16, 16, 460, 339);
    MoebelSheet = new QWidget;
    MoebelSheet->setObjectName(QStringLiteral("MoebelSheet"));
    GadgetSheet = new QWidget;
    GadgetSheet->setObjectName(QStringLiteral("GadgetSheet"));
    // The pages are button face, the colour the preview views take from their parent, so
    // that the views blend in whatever the style paints the tab pane with.
    for (QWidget* sheet : { MoebelSheet, GadgetSheet }) {
        sheet->setAutoFillBackground(true);
        sheet->setBackgroundRole(QPalette::Button);
    }
    PageControl1->addTab(MoebelSheet, Q(kDesignedMoebelSheet));
    PageControl1->addTab(GadgetSheet, Q(kDesignedGadgetSheet));
    PageControl1->setCurrentIndex(0);

    FurnCombo = NewCombo(MoebelSheet, "FurnCombo");
    furnitureLines_ = new TItemLines(FurnCombo);
    FurnCombo->setModel(furnitureLines_);
    DelMoebelKnopf = NewButton(MoebelSheet, "DelMoebelKnopf", QRect(288, 26, 145, 25), kDesignedDelete);
    GadgetCombo = NewCombo(GadgetSheet, "GadgetCombo");
    gadgetLines_ = new TItemLines(GadgetCombo);
    GadgetCombo->setModel(gadgetLines_);
    DelGadgetKnopf = NewButton(GadgetSheet, "DelGadgetKnopf", QRect(288, 26, 145, 25), kDesignedDelete);
    MoebelImage = NewView(MoebelSheet, "MoebelImage");
    GadgetImage = NewView(GadgetSheet, "GadgetImage");

    StatusPanel = new QFrame(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusPanel->setLineWidth(1);
    StatusPanel->setAutoFillBackground(true);
    StatusPanel->setGeometry(312, 248, 257, 97);
    StatusLabel = new QLabel(Q(kDesignedStatus), StatusPanel);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(false);
    StatusLabel->setGeometry(24, 50, 210, 15);
    Label1 = new QLabel(Q(kDesignedStatus), StatusPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont boldFont = designedFont;
    boldFont.setBold(true);
    Label1->setFont(boldFont);
    Label1->move(24, 24);
    Label1->adjustSize();

    Panel3 = NewPanel(this, "Panel3", QRect(0, kClientHeight - 38, kClientWidth, 38));
    OKKnopf = NewButton(Panel3, "OKKnopf", QRect(344, 1, 131, 25), kDesignedClose);
    // In line with the close button and as large, at the left edge of the tabs.
    RestoreKnopf = NewButton(Panel3, "RestoreKnopf", QRect(16, 1, 131, 25), kDesignedRestore);
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undo->setObjectName(QStringLiteral("UndoShortcut"));
    connect(
        undo, &QShortcut::activated, this, [this] { Guarded::Run(this, [this] { RestoreKnopfClick(); }); });

    WinXP1 = new Components::TWinXP(this);
    WinXP1->setObjectName(QStringLiteral("WinXP1"));

    // The status panel lies above the tab control when shown.
    StatusPanel->raise();
    KeepStatusColours();
    // Enter presses the focused push button, as Space does.
    for (QPushButton* button : { DelMoebelKnopf, DelGadgetKnopf, RestoreKnopf, OKKnopf })
        button->installEventFilter(this);
    NameControls();
    setTabOrder(PageControl1, FurnCombo);
    setTabOrder(FurnCombo, DelMoebelKnopf);
    setTabOrder(DelMoebelKnopf, GadgetCombo);
    setTabOrder(GadgetCombo, DelGadgetKnopf);
    setTabOrder(DelGadgetKnopf, RestoreKnopf);
    setTabOrder(RestoreKnopf, OKKnopf);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { NameControls(); });

    // activated is the user's choice only: selecting a line by program raises nothing.
    connect(FurnCombo, &QComboBox::activated, this,
        [this] { Guarded::Run(this, [this] { FurnComboChange(); }); });
    connect(GadgetCombo, &QComboBox::activated, this,
        [this] { Guarded::Run(this, [this] { GadgetComboChange(); }); });
    connect(DelMoebelKnopf, &QPushButton::clicked, this,
        [this] { Guarded::Run(this, [this] { DelMoebelKnopfClick(); }); });
    connect(DelGadgetKnopf, &QPushButton::clicked, this,
        [this] { Guarded::Run(this, [this] { DelGadgetKnopfClick(); }); });
    connect(OKKnopf, &QPushButton::clicked, this, [this] { OKKnopfClick(); });
    connect(RestoreKnopf, &QPushButton::clicked, this,
        [this] { Guarded::Run(this, [this] { RestoreKnopfClick(); }); });
}

void TMainForm::FormCreate()
{
    agencyDir_.clear();
    importDir_.clear();
    HideStatusPanel();
}

bool TMainForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Guarded::Run(this, [this] { FormActivate(); });
    // The first control in tab order starts with the focus, as on the pages' first showing
    // nothing else has it.
    if (event->type() == QEvent::Show && !focusWidget())
        SetStartFocus();
    switch (event->type()) {
    case QEvent::Show:
        // The focus is shown from the start, as once the keyboard has moved it.
        setAttribute(Qt::WA_KeyboardFocusChange);
        placing_ = true;
        PlaceOnScreen();
        break;
    // The window manager frames a new window after it is mapped, which changes its outer
    // size; until the first activation the window is placed again for the frame.
    case QEvent::Move:
    case QEvent::Resize:
        if (placing_ && frameGeometry().size() != placedWith_)
            PlaceOnScreen();
        break;
    case QEvent::WindowActivate:
        if (placing_ && frameGeometry().size() != placedWith_)
            PlaceOnScreen();
        placing_ = false;
        break;
    default:
        break;
    }
    if (event->type() == QEvent::Show && !isActiveWindow()) {
        // Without a window manager nobody activates a new window; ask for it once the
        // window is mapped, so that activation runs there too. A modal dialog opened
        // meanwhile keeps the activation: this window gets it back when the dialog closes.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isActiveWindow() && !QApplication::activeModalWidget())
                activateWindow();
        });
    }
    return handled;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The window is disabled while busy, yet the window manager's close request still
    // reaches it; hiding it then would leave the user without the run's outcome.
    if (Busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        KeepStatusColours();
}

void TMainForm::KeepStatusColours()
{
    // The window is disabled while the status panel shows the run's progress, and the panel
    // would be drawn in the disabled colours: it takes no input, but its texts stay readable.
    QPalette colours = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto each = static_cast<QPalette::ColorRole>(role);
        colours.setBrush(QPalette::Disabled, each, colours.brush(QPalette::Active, each));
    }
    StatusPanel->setPalette(colours);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (button && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            // A held key repeats; the press it repeats has already acted.
            if (!key.isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::NameControls()
{
    // A screen reader names each list after its tab; the buttons speak their captions. Qt
    // on Linux reads a combo box's current line as its name and takes the name from the
    // label that labels it: a hidden label does that without changing the page.
    const auto name = [this](QComboBox& combo, QLabel*& label, QWidget& sheet, const char* labelName) {
        const QString caption = PageControl1->tabText(PageControl1->indexOf(&sheet));
        if (!label) {
            label = new QLabel(&sheet);
            label->setObjectName(QString::fromLatin1(labelName));
            label->setBuddy(&combo);
            label->hide();
        }
        label->setText(caption);
        combo.setAccessibleName(caption);
        // The open list is a control of its own and speaks the same name.
        combo.view()->setAccessibleName(caption);
    };
    name(*FurnCombo, furnComboCaption_, *MoebelSheet, "FurnComboCaption");
    name(*GadgetCombo, gadgetComboCaption_, *GadgetSheet, "GadgetComboCaption");
    // The tabs take the focus too: named after the page shown.
    PageControl1->setAccessibleName(
        PageControl1->tabText(PageControl1->currentIndex()).remove(QLatin1Char('&')));
}

void TMainForm::SetStartFocus()
{
    // Given as by the keyboard, so that the list shows its focus from the start, not only
    // after the first Tab.
    FurnCombo->setFocus(Qt::TabFocusReason);
}

void TMainForm::PlaceOnScreen()
{
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect outer = frameGeometry();
    placedWith_ = outer.size();
    const QPoint target
        = Dialogs::KeepOnScreen(kDesignedPosition, outer.size(), shownOn->availableGeometry());
    if (outer.topLeft() != target)
        move(target); // a window's position is that of its frame
}

void TMainForm::ApplyTitle()
{
    QString title = Q(Texts::kWindowCaption);
    if (!prefixName_.empty())
        title += QStringLiteral(" \u2014 ") + QString::fromUtf8(prefixName_);
    setWindowTitle(title);
    // The whole folder, for a screen reader: the title names it only.
    setAccessibleDescription(QString::fromUtf8(prefix_.Root().string()));
}

void TMainForm::DescribePreview(Components::TFramedImage& view, const Catalogue::TMoebelItem* item)
{
    using Texts::Txt;
    const bool shown = item && !view.Picture().Empty();
    view.setAccessibleName(item ? Q(Dialogs::VisibleText(item->DisplayText())) : Q(Txt(Texts::TxtNoPreview)));
    view.setAccessibleDescription(Q(Txt(shown ? Texts::TxtPreviewShown : Texts::TxtNoPreview)));
}

void TMainForm::FormActivate()
{
    QCoreApplication::processEvents();
    // Closing the message re-activates this window: the message is given once.
    if (!noInstallation_) {
        OfferInterruptedDeletion();
        return;
    }
    if (noInstallationReported_)
        return;
    noInstallationReported_ = true;
    message_.Execute(
        Texts::kProgramName, NoInstallationText(), Dialogs::TIconKind::Error, this, nullptr, false);
    QCoreApplication::quit();
}

void TMainForm::OfferInterruptedDeletion()
{
    if (std::exchange(interruptedOffered_, true))
        return;
    Removal::OfferInterruptedRun(*this, RestorePlace());
}

std::string TMainForm::NoInstallationText() const
{
    if (!hiveFile_.empty()) {
        std::string reason = hiveReason_ != nullptr ? Texts::Txt(*hiveReason_) : hiveSystemReason_;
        if (!hiveArches_.first.empty())
            reason = FillIn(Texts::Txt(Texts::TxtHiveForeignArch), { hiveArches_.first, hiveArches_.second });
        return FillIn(Texts::Txt(Texts::TxtHiveUnreadable), { Platform::Utf8ToCp1252(hiveFile_), reason });
    }
    std::string text = Texts::Txt(Texts::TxtNoInstallation);
    if (!searchedPlaces_.empty())
        text += "|" + Texts::Txt(Texts::TxtSearchedIn) + " " + searchedPlaces_;
    return text;
}

void TMainForm::StartUp()
{
    // The directories and both lists come from one hive: read it once, and find all
    // three keys in one pass over it.
    const Platform::THiveReadScope hiveScope(
        { std::begin(Host::kStartUpKeys), std::end(Host::kStartUpKeys) });
    ReadDirectories();
    Texts::SetInterfaceLanguage(Platform::GetUILanguage(Platform::TLocaleLanguageSource()));
    using Texts::Txt;
    for (Dialogs::TDialogForm* dialog :
        { static_cast<Dialogs::TDialogForm*>(&question_), static_cast<Dialogs::TDialogForm*>(&message_) })
        dialog->NamePictures(
            Txt(Texts::TxtIconError), Txt(Texts::TxtIconInformation), Txt(Texts::TxtIconQuestion));
    // The window stands behind the no-installation message too: it speaks the language
    // from the start.
    ApplyLanguage();
    if (noInstallation_)
        return;
    LoadBothLists();
    question_.SetFontPointSize(9);
    message_.SetFontPointSize(9);
}

void TMainForm::ReadDirectories()
{
    const Host::THostDirectories directories = Host::ReadDirectories(prefix_);
    agencyDir_ = directories.AgencyDir;
    importDir_ = directories.ImportDir;
    noInstallation_ = directories.NoInstallation;
    hiveFile_.clear();
    hiveSystemReason_.clear();
    hiveReason_ = nullptr;
    hiveArches_ = {};
    if (directories.HiveProblem == Host::THiveProblem::None)
        return;
    hiveFile_ = directories.HiveFile;
    hiveSystemReason_ = Platform::Utf8ToCp1252(directories.SystemReason);
    hiveArches_
        = { Platform::Utf8ToCp1252(directories.HiveArch), Platform::Utf8ToCp1252(directories.SystemArch) };
    hiveReason_ = HiveReasonText(directories.HiveProblem);
}

void TMainForm::ApplyLanguage()
{
    using Texts::Txt;
    PageControl1->setTabText(PageControl1->indexOf(MoebelSheet), Q(Txt(Texts::TxtFurnitureTab)));
    PageControl1->setTabText(PageControl1->indexOf(GadgetSheet), Q(Txt(Texts::TxtGadgetTab)));
    DelMoebelKnopf->setText(Q(Txt(Texts::TxtDeleteFurniture)));
    DelGadgetKnopf->setText(Q(Txt(Texts::TxtDeleteGadget)));
    StatusLabel->clear();
    OKKnopf->setText(Q(Txt(Texts::TxtClose)));
    RestoreKnopf->setText(Q(Txt(Texts::TxtRestoreButton)));
    Label1->setText(Q(Txt(Texts::TxtStatus)));
    Label1->adjustSize();
    ApplyTitle();
    NameControls();
}

void TMainForm::ShowStatusPanel()
{
    // Centred with the window's outer size but placed in client coordinates, the panel sits
    // half the frame's extra width and height right of and below the client area's middle,
    // where it has always appeared.
    const QRect outer = frameGeometry();
    StatusPanel->move(
        (outer.width() - StatusPanel->width()) / 2, (outer.height() - StatusPanel->height()) / 2);
    StatusPanel->raise();
    StatusPanel->show();
}

void TMainForm::HideStatusPanel()
{
    StatusPanel->hide();
}

void TMainForm::ShowStatus(const std::string& text)
{
    const std::uint32_t start = Platform::GetTickCount();
    StatusLabel->setText(Q(text));
    // The outcome is news a screen reader gives at once; the steps are read as they change.
    if (text == Texts::Txt(Texts::TxtDone) || text == Texts::Txt(Texts::TxtError))
        Dialogs::Announce(*StatusLabel);
    // The loop sleeps until an event or the timer arrives; the ticks decide, so a timer
    // that fires early only means another round. The unsigned difference stays right
    // across a wrap of the counter, and no round waits longer than what is left.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (;;) {
        const std::uint32_t elapsed = Platform::TicksBetween(start, Platform::GetTickCount());
        if (elapsed >= statusHoldMs_)
            break;
        const auto remaining = static_cast<int>(statusHoldMs_ - elapsed);
        timer.start(remaining);
        // Once the application is quitting, event loops return at once: wait plainly.
        if (loop.exec() != 0)
            QThread::msleep(static_cast<unsigned long>(remaining));
    }
}

QComboBox& TMainForm::Combo(Removal::TItemKind kind) const
{
    return kind == Removal::TItemKind::Furniture ? *FurnCombo : *GadgetCombo;
}

Catalogue::TMoebelItem* TMainForm::ItemAt(const QComboBox& combo, int row) const
{
    const Catalogue::TItemList* items = &combo == FurnCombo ? &furnitureItems_
        : &combo == GadgetCombo                             ? &gadgetItems_
                                                            : nullptr;
    // Each list holds its items' lines in the items' order, one line per item.
    if (!items || row < 0 || row >= combo.count() || static_cast<std::size_t>(row) >= items->size())
        return nullptr;
    return (*items)[static_cast<std::size_t>(row)].get();
}

std::int32_t TMainForm::LoadFurnitureList()
{
    return LoadList(Removal::TItemKind::Furniture);
}

std::int32_t TMainForm::LoadGadgetList()
{
    return LoadList(Removal::TItemKind::Gadget);
}

std::int32_t TMainForm::LoadList(Removal::TItemKind kind)
{
    const bool furniture = kind == Removal::TItemKind::Furniture;
    QComboBox& combo = Combo(kind);
    if (FillList(kind) > 0) {
        if (furniture)
            FurnComboChange();
        else
            GadgetComboChange();
    }
    return combo.count();
}

std::int32_t TMainForm::FillList(Removal::TItemKind kind)
{
    const bool furniture = kind == Removal::TItemKind::Furniture;
    QComboBox& combo = Combo(kind);
    Catalogue::TItemList& items = furniture ? furnitureItems_ : gadgetItems_;
    Components::TFramedImage& view = furniture ? *MoebelImage : *GadgetImage;
    {
        TItemLines& lines = furniture ? *furnitureLines_ : *gadgetLines_;
        TBulkUpdate bulk(combo);
        lines.Reset({});
        items.clear();
        const auto collation = Catalogue::CollationLanguage(Texts::LangIndex());
        items = furniture ? Catalogue::LoadFurnitureItems(prefix_, collation)
                          : Catalogue::LoadGadgetItems(prefix_, collation);
        // The catalogue gives the sorted order; the list shows one line per item in it,
        // control characters written out. A line whose caption cannot tell it apart names
        // its value in its tooltip and to a screen reader.
        std::vector<TItemLines::TLine> texts;
        texts.reserve(items.size());
        for (const Catalogue::TListLine& line : Catalogue::ListLines(items))
            texts.push_back({ Q(line.Caption), Q(line.Tip) });
        lines.Reset(std::move(texts));
    }
    // New items: nothing known of their previews.
    previewMisses_.Clear();
    if (combo.count() > 0) {
        combo.setCurrentIndex(0);
    } else {
        // An emptied list must not go on showing the preview of an item that is gone.
        view.Picture().Assign(*image1Picture_);
        view.Invalidate();
        DescribePreview(view, nullptr);
    }
    return combo.count();
}

void TMainForm::LoadBothLists()
{
    furnitureCount_ = FillList(Removal::TItemKind::Furniture);
    gadgetCount_ = FillList(Removal::TItemKind::Gadget);
    // Both first items' previews are looked for together: one walk of each picture tree,
    // with the answers each list's own search gives.
    const QScopedValueRollback<int> searching(previewSearches_, previewSearches_ + 1);
    TInputGuard guard(*this);
    Catalogue::TMoebelItem* furniture
        = furnitureCount_ > 0 ? ItemAt(*FurnCombo, FurnCombo->currentIndex()) : nullptr;
    Catalogue::TMoebelItem* gadget
        = gadgetCount_ > 0 ? ItemAt(*GadgetCombo, GadgetCombo->currentIndex()) : nullptr;
    std::vector<Catalogue::TPreviewRequest> requests;
    if (furniture)
        requests.push_back({ furniture, true });
    if (gadget)
        requests.push_back({ gadget, false });
    UsePictureTrees();
    Catalogue::LookupPreviews(fileSystem_, agencyDir_, requests, [&guard] { guard.Tick(); });
    for (const Catalogue::TPreviewRequest& request : requests)
        if (request.Item->PreviewFile().empty())
            previewMisses_.NoteMiss(request.Item);
    if (furniture)
        ShowFoundPreview(*MoebelImage, *furniture);
    if (gadget)
        ShowFoundPreview(*GadgetImage, *gadget);
}

void TMainForm::FurnComboChange()
{
    ShowPreview(*FurnCombo, *MoebelImage, true);
}

void TMainForm::GadgetComboChange()
{
    ShowPreview(*GadgetCombo, *GadgetImage, false);
}

void TMainForm::ShowPreview(QComboBox& combo, Components::TFramedImage& view, bool servRule)
{
    // The window takes no input while the search runs; a short one changes nothing visibly.
    const QScopedValueRollback<int> searching(previewSearches_, previewSearches_ + 1);
    TInputGuard guard(*this);
    Catalogue::TMoebelItem* item = ItemAt(combo, combo.currentIndex());
    if (!item)
        return;
    UsePictureTrees();
    if (!previewMisses_.KnownMiss(item)) {
        Catalogue::LookupPreview(fileSystem_, agencyDir_, *item, servRule, [&guard] { guard.Tick(); });
        if (item->PreviewFile().empty())
            previewMisses_.NoteMiss(item);
    }
    ShowFoundPreview(view, *item);
}

void TMainForm::ShowFoundPreview(Components::TFramedImage& view, const Catalogue::TMoebelItem& item)
{
    const std::string& previewFile = item.PreviewFile();
    bool loaded = false;
    if (!previewFile.empty()) {
        if (const auto hostPath = fileSystem_.ToHostPath(previewFile)) {
            try {
                view.Picture().LoadFromFile(*hostPath);
                loaded = true;
            } catch (const std::exception&) {
                // A damaged or vanished picture shows as an empty view.
            }
        }
    }
    if (!loaded)
        view.Picture().Assign(*image1Picture_);
    view.Invalidate();
    DescribePreview(view, &item);
}

void TMainForm::DelMoebelKnopfClick()
{
    DeleteSelected(Removal::TItemKind::Furniture);
}

void TMainForm::DelGadgetKnopfClick()
{
    DeleteSelected(Removal::TItemKind::Gadget);
}

void TMainForm::DeleteSelected(Removal::TItemKind kind)
{
    using Texts::Txt;
    if (deletionRunning_)
        return;
    const bool furniture = kind == Removal::TItemKind::Furniture;
    QComboBox& combo = Combo(kind);
    const Catalogue::TMoebelItem* item = ItemAt(combo, combo.currentIndex());
    if (!item)
        return;
    Removal::TDeleteRequest request = Removal::DeleteRequestFor(kind, *item, agencyDir_, importDir_);
    request.NameInQuestion = Removal::OnOneLine(
        NameForQuestion(kind, std::string(item->DisplayText()), std::string(item->ValueName())));

    const Removal::TDeleteTexts texts = Removal::DeleteTexts(furniture);

    deletingKind_ = kind;
    const QScopedValueRollback<bool> running(deletionRunning_, true);
    Removal::RunDeleteWorkflow(*this, fileSystem_, request, texts);
}

Removal::TAnswer TMainForm::AskQuestion(const std::string& text)
{
    Dialogs::TQuestionOptions question;
    question.Title = Texts::kProgramName;
    question.Text = text;
    question.IconKind = Dialogs::TIconKind::Question;
    question.OwnerForm = this;
    question.DefaultButton = Removal::TAnswer::Nein;
    question.Buttons = Dialogs::TButtons::Ja | Dialogs::TButtons::Nein;
    question.ButtonTexts = { Texts::Txt(Texts::TxtYes), Texts::Txt(Texts::TxtNo) };
    return question_.Execute(question);
}

void TMainForm::ShowMessage(const std::string& text)
{
    message_.Execute(Texts::kProgramName, Dialogs::LinesFromLineFeeds(text), Dialogs::TIconKind::Error, this,
        nullptr, false);
}

void TMainForm::ShowInformation(const std::string& text)
{
    message_.Execute(Texts::kProgramName, text, Dialogs::TIconKind::Information, this, nullptr, false);
}

void TMainForm::BeginBusy()
{
    // The override cursor is a stack: restoring it brings back whatever was in force.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    busyDisabler_.emplace(*this);
}

void TMainForm::EndBusy()
{
    busyDisabler_.reset();
    QGuiApplication::restoreOverrideCursor();
}

void TMainForm::ProcessMessages()
{
    QCoreApplication::processEvents();
}

int TMainForm::ReloadList()
{
    const int count = deletingKind_ == Removal::TItemKind::Furniture ? (furnitureCount_ = LoadFurnitureList())
                                                                     : (gadgetCount_ = LoadGadgetList());
    // The reload's preview search ends with the window enabled, for the run's final text.
    if (count > 0)
        busyDisabler_.reset();
    return count;
}

void TMainForm::UsePictureTrees()
{
    previewMisses_.SetRoots(Catalogue::PictureTreeRoots(fileSystem_, agencyDir_));
}

const Catalogue::TItemList& TMainForm::Items(Removal::TItemKind kind) const
{
    return kind == Removal::TItemKind::Furniture ? furnitureItems_ : gadgetItems_;
}

std::string TMainForm::NameForQuestion(
    Removal::TItemKind kind, const std::string& displayText, const std::string& valueName) const
{
    return Catalogue::NameForQuestion(Items(kind), displayText, valueName);
}

Removal::TRestorePlace TMainForm::RestorePlace() const
{
    return Removal::TRestorePlace { prefix_ };
}

void TMainForm::RestoreKnopfClick()
{
    if (Busy() || noInstallation_)
        return;
    // From the history's opening to the run's end: a close request and a delete press wait.
    const QScopedValueRollback<bool> running(deletionRunning_, true);
    Removal::RestoreThroughHistory(*this, RestorePlace());
}

std::vector<Removal::TBundleInfo> TMainForm::ChooseFromHistory(
    const Removal::THistory& history, const std::vector<std::size_t>& offered, const std::string& note)
{
    THistoryForm form(history, this);
    if (!offered.empty())
        form.Preselect(offered, note);
    if (form.Run(this) != QDialog::Accepted)
        return {};
    return form.Chosen();
}

void TMainForm::OKKnopfClick()
{
    close();
}
