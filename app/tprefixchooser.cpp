// SPDX-License-Identifier: MIT
#include "tprefixchooser.h"

#include "dialoglayout.h"
#include "prefixselection.h"
#include "qtext.h"
#include "qtgeometry.h"
#include "texts.h"
#include "textutil.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <system_error>

namespace {

// Texts::Txt strings come through here, while candidate lines and searched places are UTF-8 and
// use QString::fromUtf8. Mixing the two garbles every umlaut.
QString Q(const std::string& cp1252)
{
    return Platform::ToQString(cp1252);
}

} // namespace

// Child widgets get this dialog as parent, so Qt deletes them with it and the raw pointers need no
// cleanup.
TPrefixChooser::TPrefixChooser(
    std::vector<Discovery::TCandidate> candidates, std::filesystem::path home, QWidget* parent)
    : QDialog(parent)
    , candidates_(std::move(candidates))
    , home_(std::move(home))
{
    setObjectName(QStringLiteral("PrefixChooser"));
    setWindowTitle(QString::fromLatin1(Texts::kProgramName));

    FrageLabel = new QLabel(Q(Texts::Txt(Texts::TxtChoosePrefix)), this);
    FrageLabel->setObjectName(QStringLiteral("FrageLabel"));
    FrageLabel->setWordWrap(true);

    PrefixList = new QListWidget(this);
    PrefixList->setObjectName(QStringLiteral("PrefixList"));
    // Row n must stay candidates_[n], because OKKnopfClick uses the row number as an index.
    // Sorting the list or adding a heading row would choose the wrong prefix.
    for (const Discovery::TCandidate& candidate : candidates_)
        PrefixList->addItem(QString::fromUtf8(Discovery::CandidateLine(candidate, home_)));
    // With no candidates this selects nothing and currentRow() stays -1, which OKKnopfClick
    // handles.
    PrefixList->setCurrentRow(0);
    PrefixList->setMinimumWidth(520);
    FrageLabel->setBuddy(PrefixList);
    PrefixList->setAccessibleName(FrageLabel->text());

    FehlerLabel = new QLabel(this);
    FehlerLabel->setObjectName(QStringLiteral("FehlerLabel"));
    FehlerLabel->setWordWrap(true);
    // Takes no room in the layout until BrowsedTo refuses a folder and shows it.
    FehlerLabel->hide();

    DurchsuchenKnopf = new QPushButton(Q(Texts::Txt(Texts::TxtBrowse)), this);
    DurchsuchenKnopf->setObjectName(QStringLiteral("DurchsuchenKnopf"));
    OKKnopf = new QPushButton(QStringLiteral("OK"), this);
    OKKnopf->setObjectName(QStringLiteral("OKKnopf"));
    AbbruchKnopf = new QPushButton(Q(Texts::Txt(Texts::TxtCancel)), this);
    AbbruchKnopf->setObjectName(QStringLiteral("AbbruchKnopf"));
    // Enter presses the focused button; on the list it chooses the line, as OK does.
    for (QPushButton* button : { DurchsuchenKnopf, OKKnopf, AbbruchKnopf }) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DurchsuchenKnopf);
    buttons->addStretch();
    buttons->addWidget(OKKnopf);
    buttons->addWidget(AbbruchKnopf);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FrageLabel);
    layout->addWidget(PrefixList);
    layout->addWidget(FehlerLabel);
    layout->addLayout(buttons);

    // Not wired straight to accept(), since chosen_ has to be set first. Cancel goes straight to
    // reject(), which leaves chosen_ empty.
    connect(OKKnopf, &QPushButton::clicked, this, [this] { OKKnopfClick(); });
    connect(AbbruchKnopf, &QPushButton::clicked, this, &QDialog::reject);
    connect(DurchsuchenKnopf, &QPushButton::clicked, this, [this] { DurchsuchenKnopfClick(); });
    // Enter or a double click on a line chooses it, as OK does.
    connect(PrefixList, &QListWidget::itemActivated, this, [this] { OKKnopfClick(); });
    PrefixList->setFocus(Qt::TabFocusReason);
}

void TPrefixChooser::showEvent(QShowEvent* event)
{
    // The base class may still place the dialog here, so the position is checked only afterwards.
    QDialog::showEvent(event);
    // The focus is shown from the start, as once the keyboard has moved it.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Moved, never resized, so that all of it is on the screen.
    if (const QScreen* shownOn = screen()) {
        // The frame counts too: a title bar outside the screen could not be grabbed. move() also
        // takes the frame's corner, so both use the same coordinates.
        const QRect outer = frameGeometry();
        const QPoint target
            = Dialogs::KeepOnScreen(outer.topLeft(), outer.size(), shownOn->availableGeometry());
        if (target != outer.topLeft())
            move(target);
    }
}

std::filesystem::path TPrefixChooser::BrowseStart() const
{
    // With an error code, is_directory returns false for a missing or unreadable folder instead of
    // throwing, and the next place is tried.
    std::error_code error;
    if (!candidates_.empty()) {
        // A first candidate /home/u/Games/p1 starts the dialog in /home/u/Games, where its
        // siblings are visible.
        const std::filesystem::path parent = candidates_.front().Path.parent_path();
        if (!parent.empty() && std::filesystem::is_directory(parent, error))
            return parent;
    }
    const std::filesystem::path wine = home_ / ".wine";
    if (std::filesystem::is_directory(wine, error))
        return wine;
    return home_;
}

TPrefixChooser::~TPrefixChooser() = default;

void TPrefixChooser::OKKnopfClick()
{
    // The row is -1 when no line is current; the dialog then stays open.
    const int row = PrefixList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= candidates_.size())
        return;
    // Set before accept(), so that Chosen() is filled by the time the caller sees the dialog
    // accepted.
    chosen_ = candidates_[static_cast<std::size_t>(row)].Path;
    accept();
}

void TPrefixChooser::DurchsuchenKnopfClick()
{
    // Prefixes live in dot folders (~/.wine, ~/.local/share/...): hidden folders are shown,
    // which the platform's own folder dialog may not do.
    QFileDialog dialog(this, Q(Texts::Txt(Texts::TxtBrowseTitle)), QFile::decodeName(BrowseStart().c_str()));
    dialog.setObjectName(QStringLiteral("BrowseDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Cancelling returns to the chooser unchanged, including an earlier refusal message.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // encodeName reverses the decodeName used for the start folder, so paths keep the file
    // system's own encoding.
    BrowsedTo(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

void TPrefixChooser::BrowsedTo(const std::filesystem::path& folder)
{
    // Only Installed is accepted; every other state is refused and leaves chosen_ untouched. The
    // folder need not be among candidates_.
    if (Discovery::CheckPrefix(folder) == Discovery::TPlannerState::Installed) {
        chosen_ = folder;
        accept();
        return;
    }
    // The refused folder is passed as a one-entry list of places, so the message names just that
    // folder.
    const std::string where = Discovery::SearchedPlacesText({ { Discovery::TManager::Wine, folder } }, home_);
    FehlerLabel->setText(Q(Texts::Txt(Texts::TxtNoInstallation)) + QLatin1Char(' ')
        + Q(Texts::Txt(Texts::TxtSearchedIn)) + QLatin1Char(' ') + QString::fromUtf8(where));
    FehlerLabel->show();
    // Back to the list, so the keyboard can pick a candidate right away.
    PrefixList->setFocus();
}
