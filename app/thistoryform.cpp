// SPDX-License-Identifier: MIT
#include "thistoryform.h"

#include "dialoglayout.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"
#include "touterplacement.h"
#include "windowtexts.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const std::string& cp1252)
{
    return Platform::ToQString(cp1252);
}

QString QTxt(const Texts::TTextTable& table)
{
    return Q(Texts::Txt(table));
}

QString StateText(Removal::TBundleState state)
{
    switch (state) {
    case Removal::TBundleState::Started:
        return QTxt(Texts::TxtStateStarted);
    case Removal::TBundleState::Complete:
        return QTxt(Texts::TxtStateComplete);
    case Removal::TBundleState::Failed:
        return QTxt(Texts::TxtStateFailed);
    case Removal::TBundleState::Undone:
        return QTxt(Texts::TxtStateUndone);
    case Removal::TBundleState::Restored:
        return QTxt(Texts::TxtStateRestored);
    case Removal::TBundleState::Restoring:
        return QTxt(Texts::TxtStateRestoring);
    case Removal::TBundleState::Unsettled:
        return QTxt(Texts::TxtStateUnsettled);
    default:
        return QString::fromLatin1(Removal::BundleStateName(state));
    }
}

std::string FillIn(std::string pattern, const std::string& value)
{
    if (const std::size_t at = pattern.find("%s"); at != std::string::npos)
        pattern.replace(at, 2, value);
    return pattern;
}

// The bundle's start (UTC, ISO 8601) in local time; as written when it cannot be read.
QString LocalTime(const std::string& utc)
{
    QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
    if (!time.isValid())
        return Q(Dialogs::VisibleText(utc));
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool THistoryForm::Restorable(Removal::TBundleState state)
{
    return state != Removal::TBundleState::Restored && state != Removal::TBundleState::Undone;
}

void THistoryForm::SortForHistory(std::vector<Removal::TBundleInfo>& bundles)
{
    std::stable_sort(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) {
        const auto cutOff = [](Removal::TBundleState state) {
            return state == Removal::TBundleState::Started || state == Removal::TBundleState::Restoring;
        };
        const bool aCut = cutOff(a.Manifest.State);
        const bool bCut = cutOff(b.Manifest.State);
        if (aCut != bCut)
            return aCut;
        if (a.Manifest.StartTime != b.Manifest.StartTime)
            return a.Manifest.StartTime > b.Manifest.StartTime;
        return a.Id > b.Id;
    });
}

THistoryForm::THistoryForm(Removal::TBundleListing listing, QWidget* parent)
    : QDialog(parent)
    , bundles_(std::move(listing.Bundles))
    , damaged_(std::move(listing.Damaged))
{
    SortForHistory(bundles_);
    setObjectName(QStringLiteral("HistoryForm"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(Dialogs::PointsToPixels(9));
    setFont(font);
    placement_ = new Dialogs::TOuterPlacement(*this);
    setWindowTitle(
        QString::fromLatin1(Texts::kProgramName) + QStringLiteral(" \u2014 ") + QTxt(Texts::TxtHistoryTitle));

    HistoryList = new QTreeWidget(this);
    HistoryList->setObjectName(QStringLiteral("HistoryList"));
    HistoryList->setRootIsDecorated(false);
    HistoryList->setUniformRowHeights(true);
    HistoryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    HistoryList->setHeaderLabels({ QTxt(Texts::TxtHistoryTime), QTxt(Texts::TxtHistoryKind),
        QTxt(Texts::TxtHistoryName), QTxt(Texts::TxtHistoryState) });
    HistoryList->setAccessibleName(QTxt(Texts::TxtHistoryTitle));
    HistoryList->setMinimumWidth(560);
    for (const Removal::TBundleInfo& bundle : bundles_) {
        const Removal::TBundleManifest& manifest = bundle.Manifest;
        const QString name = Q(Dialogs::VisibleText(manifest.DisplayText));
        auto* line = new QTreeWidgetItem(HistoryList,
            { LocalTime(manifest.StartTime),
                QTxt(manifest.Kind == Removal::TItemKind::Furniture ? Texts::TxtKindFurniture
                                                                    : Texts::TxtKindGadget),
                name, StateText(manifest.State) });
        // The value name tells apart items whose captions are alike or blank.
        const QString full
            = QStringLiteral("\"%1\" [%2]").arg(name, Q(Dialogs::VisibleText(manifest.ValueName)));
        line->setToolTip(2, full);
    }
    // A damaged bundle is shown by its folder's name, greyed and out of reach of the
    // selection, with the reason it cannot be read.
    for (const Removal::TDamagedBundle& damaged : damaged_) {
        const std::string reason = Dialogs::VisibleText(Platform::Utf8ToCp1252(damaged.Reason));
        auto* line = new QTreeWidgetItem(HistoryList,
            { QString(), QString(), Q(Dialogs::VisibleText(Platform::Utf8ToCp1252(damaged.Id))),
                Q(FillIn(Texts::Txt(Texts::TxtStateDamaged), reason)) });
        line->setFlags(Qt::NoItemFlags);
        line->setToolTip(3, Q(reason));
    }
    for (int column = 0; column < HistoryList->columnCount(); ++column)
        HistoryList->resizeColumnToContents(column);

    HinweisLabel = new QLabel(this);
    HinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    HinweisLabel->setWordWrap(true);
    HinweisLabel->setTextFormat(Qt::PlainText);
    HinweisLabel->hide();

    LeerLabel = new QLabel(QTxt(Texts::TxtNothingToRestore), this);
    LeerLabel->setObjectName(QStringLiteral("LeerLabel"));

    RestoreKnopf = new QPushButton(QTxt(Texts::TxtHistoryRestore), this);
    RestoreKnopf->setObjectName(QStringLiteral("RestoreKnopf"));
    SchliessenKnopf = new QPushButton(QTxt(Texts::TxtClose), this);
    SchliessenKnopf->setObjectName(QStringLiteral("SchliessenKnopf"));
    // Enter presses the focused button; on the list it restores, as a double click does.
    for (QPushButton* button : { RestoreKnopf, SchliessenKnopf }) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RestoreKnopf);
    buttons->addWidget(SchliessenKnopf);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HinweisLabel);
    layout->addWidget(HistoryList);
    layout->addWidget(LeerLabel);
    layout->addLayout(buttons);

    connect(HistoryList, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(HistoryList, &QTreeWidget::itemActivated, this, [this] {
        if (RestoreKnopf->isEnabled())
            RestoreKnopfClick();
    });
    connect(RestoreKnopf, &QPushButton::clicked, this, [this] { RestoreKnopfClick(); });
    connect(SchliessenKnopf, &QPushButton::clicked, this, &QDialog::reject);

    const auto first = std::find_if(bundles_.begin(), bundles_.end(),
        [](const auto& bundle) { return Restorable(bundle.Manifest.State); });
    LeerLabel->setVisible(first == bundles_.end());
    if (first != bundles_.end())
        HistoryList->setCurrentItem(HistoryList->topLevelItem(static_cast<int>(first - bundles_.begin())), 0,
            QItemSelectionModel::ClearAndSelect);
    SelectionChanged();
    if (RestoreKnopf->isEnabled())
        HistoryList->setFocus(Qt::TabFocusReason);
    else
        SchliessenKnopf->setFocus(Qt::TabFocusReason);
}

int THistoryForm::Run(QWidget* owner)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QMargins frame = placement_->KnownFrame();
        const QSize room = screen->availableGeometry().size().shrunkBy(frame);
        setMaximumSize(room);
        HistoryList->setMinimumWidth(std::min(HistoryList->minimumWidth(), room.width() - 40));
    }
    adjustSize();
    placement_->Place(owner);
    return exec();
}

void THistoryForm::Preselect(const std::vector<std::string>& ids, const std::string& note)
{
    QTreeWidgetItem* first = nullptr;
    for (std::size_t i = 0; i < bundles_.size(); ++i) {
        if (std::find(ids.begin(), ids.end(), bundles_[i].Id) == ids.end()
            || !Restorable(bundles_[i].Manifest.State))
            continue;
        QTreeWidgetItem* line = HistoryList->topLevelItem(static_cast<int>(i));
        if (!first) {
            first = line;
            // Explicit, so that no modifier key held meanwhile adds to the selection.
            HistoryList->setCurrentItem(line, 0, QItemSelectionModel::ClearAndSelect);
        }
        line->setSelected(true);
    }
    HinweisLabel->setText(Q(Dialogs::VisibleText(note)));
    HinweisLabel->setVisible(!note.empty());
    SelectionChanged();
    // The offer is taken with Restore: it has the focus.
    if (RestoreKnopf->isEnabled())
        RestoreKnopf->setFocus(Qt::TabFocusReason);
}

std::vector<Removal::TBundleInfo> THistoryForm::Chosen() const
{
    std::vector<Removal::TBundleInfo> chosen;
    for (const std::size_t index : chosen_)
        chosen.push_back(bundles_[index]);
    return chosen;
}

std::vector<std::size_t> THistoryForm::SelectedBundles() const
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < bundles_.size(); ++i)
        if (HistoryList->topLevelItem(static_cast<int>(i))->isSelected())
            rows.push_back(i);
    return rows;
}

bool THistoryForm::SelectionRestorable() const
{
    const std::vector<std::size_t> rows = SelectedBundles();
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [this](std::size_t row) {
        return Restorable(bundles_[row].Manifest.State);
    });
}

void THistoryForm::SelectionChanged()
{
    RestoreKnopf->setEnabled(SelectionRestorable());
}

void THistoryForm::RestoreKnopfClick()
{
    if (!SelectionRestorable())
        return;
    chosen_ = SelectedBundles();
    accept();
}
