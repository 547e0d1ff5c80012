// SPDX-License-Identifier: MIT
#include "tprefixchooser.h"

#include "prefixselection.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& cp1252)
{
    return Platform::ToQString(cp1252);
}

} // namespace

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
    for (const Discovery::TCandidate& candidate : candidates_)
        PrefixList->addItem(QString::fromUtf8(Discovery::CandidateLine(candidate, home_)));
    PrefixList->setCurrentRow(0);
    PrefixList->setMinimumWidth(520);
    FrageLabel->setBuddy(PrefixList);

    FehlerLabel = new QLabel(this);
    FehlerLabel->setObjectName(QStringLiteral("FehlerLabel"));
    FehlerLabel->setWordWrap(true);
    FehlerLabel->hide();

    DurchsuchenKnopf = new QPushButton(Q(Texts::Txt(Texts::TxtBrowse)), this);
    DurchsuchenKnopf->setObjectName(QStringLiteral("DurchsuchenKnopf"));
    DurchsuchenKnopf->setAutoDefault(false);
    OKKnopf = new QPushButton(QStringLiteral("OK"), this);
    OKKnopf->setObjectName(QStringLiteral("OKKnopf"));
    OKKnopf->setDefault(true);
    AbbruchKnopf = new QPushButton(Q(Texts::Txt(Texts::TxtCancel)), this);
    AbbruchKnopf->setObjectName(QStringLiteral("AbbruchKnopf"));
    AbbruchKnopf->setAutoDefault(false);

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

    connect(OKKnopf, &QPushButton::clicked, this, [this] { OKKnopfClick(); });
    connect(AbbruchKnopf, &QPushButton::clicked, this, &QDialog::reject);
    connect(DurchsuchenKnopf, &QPushButton::clicked, this, [this] { DurchsuchenKnopfClick(); });
    // Enter or a double click on a line chooses it, as OK does.
    connect(PrefixList, &QListWidget::itemActivated, this, [this] { OKKnopfClick(); });
    PrefixList->setFocus();
}

TPrefixChooser::~TPrefixChooser() = default;

void TPrefixChooser::OKKnopfClick()
{
    const int row = PrefixList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= candidates_.size())
        return;
    chosen_ = candidates_[static_cast<std::size_t>(row)].Path;
    accept();
}

void TPrefixChooser::DurchsuchenKnopfClick()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, Q(Texts::Txt(Texts::TxtBrowseTitle)), QFile::decodeName(home_.c_str()));
    if (!folder.isEmpty())
        BrowsedTo(QFile::encodeName(folder).toStdString());
}

void TPrefixChooser::BrowsedTo(const std::filesystem::path& folder)
{
    if (Discovery::CheckPrefix(folder) == Discovery::TPlannerState::Installed) {
        chosen_ = folder;
        accept();
        return;
    }
    const std::string where = Discovery::SearchedPlacesText({ { Discovery::TManager::Wine, folder } }, home_);
    FehlerLabel->setText(Q(Texts::Txt(Texts::TxtNoInstallation)) + QLatin1Char(' ')
        + Q(Texts::Txt(Texts::TxtSearchedIn)) + QLatin1Char(' ') + QString::fromUtf8(where));
    FehlerLabel->show();
    PrefixList->setFocus();
}
