// SPDX-License-Identifier: MIT
#include "thistoryform.h"

#include "dialoglayout.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"
#include "touterplacement.h"
#include "windowtexts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Lists past deletions in a modal dialog and hands back the bundles the user chose to restore. The
// constructor turns each history row into one tree line, and the line number then doubles as the
// index into history_.Bundles, so the bundles must fill the first rows, ahead of the damaged ones.
// Each selection change decides anew whether Restore can be pressed. A caller may preselect rows,
// then calls Run, and reads Chosen once the dialog was accepted.
QString Q(const std::string& cp1252)
{
    return Platform::ToQString(cp1252);
}

QString QTxt(const Texts::TTextTable& table)
{
    return Q(Texts::Txt(table));
}

} // namespace

THistoryForm::THistoryForm(Removal::THistory history, QWidget* parent)
    : QDialog(parent)
    , history_(std::move(history))
{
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
    for (const Removal::THistoryRow& row : history_.Rows) {
        auto* line
            = new QTreeWidgetItem(HistoryList, { Q(row.Time), Q(row.Kind), Q(row.Name), Q(row.State) });
        if (row.Damaged) {
            // Greyed and out of reach of the selection.
            line->setFlags(Qt::NoItemFlags);
            // The tip sits on the state column here, but on the name column for a line that can be
            // selected.
            line->setToolTip(3, Q(row.Tip));
        } else {
            line->setToolTip(2, Q(row.Tip));
        }
    }
    // Done once the lines are in, since the widths are taken from their contents.
    for (int column = 0; column < HistoryList->columnCount(); ++column)
        HistoryList->resizeColumnToContents(column);

    HinweisLabel = new QLabel(this);
    HinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    HinweisLabel->setWordWrap(true);
    HinweisLabel->setTextFormat(Qt::PlainText);
    // Stays hidden unless Preselect is given a note.
    HinweisLabel->hide();

    LeerLabel = new QLabel(QTxt(Texts::TxtNothingToRestore), this);
    LeerLabel->setObjectName(QStringLiteral("LeerLabel"));

    RestoreKnopf = new QPushButton(QTxt(Texts::TxtHistoryRestore), this);
    RestoreKnopf->setObjectName(QStringLiteral("RestoreKnopf"));
    SchliessenKnopf = new QPushButton(QTxt(Texts::TxtClose), this);
    SchliessenKnopf->setObjectName(QStringLiteral("SchliessenKnopf"));
    // Enter presses the focused button; on the list it restores, as a double click does.
    for (QPushButton* button : { RestoreKnopf, SchliessenKnopf }) {
        // In a QDialog an auto-default button takes Enter while it has the focus; neither button
        // is the fixed default.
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
        // Activation reaches a line even while Restore is disabled, so the button's state is
        // checked first.
        if (RestoreKnopf->isEnabled())
            RestoreKnopfClick();
    });
    connect(RestoreKnopf, &QPushButton::clicked, this, [this] { RestoreKnopfClick(); });
    // Closing this way leaves chosen_ empty, so Chosen returns nothing.
    connect(SchliessenKnopf, &QPushButton::clicked, this, &QDialog::reject);

    const std::optional<std::size_t> first = Removal::FirstRestorable(history_);
    LeerLabel->setVisible(!first);
    if (first)
        HistoryList->setCurrentItem(
            HistoryList->topLevelItem(static_cast<int>(*first)), 0, QItemSelectionModel::ClearAndSelect);
    // With nothing restorable no line gets selected and no signal comes, so the button's first
    // state is set here. The focus choice below depends on it.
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
        // Takes the frame off both sides: 1280x800 with margins of 4 left, right and below and 30
        // above leaves 1272x766.
        const QSize room = screen->availableGeometry().size().shrunkBy(frame);
        setMaximumSize(room);
        // The list gives way on narrow screens: a room 580 wide lowers its minimum from 560 to
        // 540, while from 600 upwards it stays 560.
        HistoryList->setMinimumWidth(std::min(HistoryList->minimumWidth(), room.width() - 40));
    }
    // The size must be settled, within the limits above, before the dialog is placed.
    adjustSize();
    placement_->Place(owner);
    return exec();
}

void THistoryForm::Preselect(const std::vector<std::size_t>& rows, const std::string& note)
{
    QTreeWidgetItem* first = nullptr;
    for (const std::size_t row : rows) {
        // Each row is tested alone, and one that fails is skipped. For rows 0, 2 and 5 with 2 not
        // restorable, 0 replaces the old selection and 5 joins it. If none passes, the earlier
        // selection stays.
        if (!Removal::RowsRestorable(history_, { row }))
            continue;
        QTreeWidgetItem* line = HistoryList->topLevelItem(static_cast<int>(row));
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
    // Copies the bundles by the row numbers saved at the press of Restore, not by the present
    // selection.
    for (const std::size_t index : chosen_)
        chosen.push_back(history_.Bundles[index]);
    return chosen;
}

std::vector<std::size_t> THistoryForm::SelectedBundles() const
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < history_.Bundles.size(); ++i)
        if (HistoryList->topLevelItem(static_cast<int>(i))->isSelected())
            rows.push_back(i);
    return rows;
}

bool THistoryForm::SelectionRestorable() const
{
    return Removal::RowsRestorable(history_, SelectedBundles());
}

void THistoryForm::SelectionChanged()
{
    RestoreKnopf->setEnabled(SelectionRestorable());
}

void THistoryForm::RestoreKnopfClick()
{
    // Tests the selection itself again rather than relying on the button's state.
    if (!SelectionRestorable())
        return;
    chosen_ = SelectedBundles();
    accept();
}
