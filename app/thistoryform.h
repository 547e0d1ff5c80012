// SPDX-License-Identifier: MIT
#pragma once

#include "restorehistory.h"

#include <QDialog>

#include <string>
#include <vector>

namespace Dialogs {
class TOuterPlacement;
}

class QLabel;
class QPushButton;
class QTreeWidget;

// The deletions of the prefix that can be looked back on: the history's rows (time in
// local time, kind, display text, state; interrupted ones first, then newest first, then the
// damaged bundles greyed, with their reason, never chosen), with Restore and Close. Several lines may be
// selected; Restore is offered while every selected bundle can still be put back, and accepting the dialog
// names those bundles: the window restores them together, all or nothing.
class THistoryForm final : public QDialog {
    Q_OBJECT

public:
    // The history's first restorable bundle starts selected.
    explicit THistoryForm(Removal::THistory history, QWidget* parent = nullptr);

    // Selects these rows (bundles that can be restored) in place of the first restorable
    // one, and shows note (CP1252) above the list: the window offers restoring bundles
    // together this way.
    void Preselect(const std::vector<std::size_t>& rows, const std::string& note);

    // Shows the dialog modally over owner, placed as the question dialog is, and no wider
    // than the screen; returns QDialog's result.
    int Run(QWidget* owner);

    // The bundles in the order the list shows them.
    const std::vector<Removal::TBundleInfo>& Bundles() const { return history_.Bundles; }

    const std::vector<Removal::TDamagedBundle>& Damaged() const { return history_.Damaged; }

    // The bundles chosen with Restore, in the list's order, once the dialog was accepted.
    std::vector<Removal::TBundleInfo> Chosen() const;

private:
    void SelectionChanged();
    void RestoreKnopfClick();
    // The selected lines' bundles (rows of the history, in the list's order) and whether
    // all of them can be restored; damaged lines cannot be selected.
    std::vector<std::size_t> SelectedBundles() const;
    bool SelectionRestorable() const;

    Removal::THistory history_;
    std::vector<std::size_t> chosen_;

    Dialogs::TOuterPlacement* placement_ = nullptr;
    QTreeWidget* HistoryList = nullptr;
    QLabel* HinweisLabel = nullptr;
    QLabel* LeerLabel = nullptr;
    QPushButton* RestoreKnopf = nullptr;
    QPushButton* SchliessenKnopf = nullptr;
};
