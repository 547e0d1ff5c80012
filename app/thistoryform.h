// SPDX-License-Identifier: MIT
#pragma once

#include "restorebundle.h"

#include <QDialog>

#include <string>
#include <vector>

namespace Dialogs {
class TOuterPlacement;
}

class QLabel;
class QPushButton;
class QTreeWidget;

// The deletions of the prefix that can be looked back on: one line per restore bundle
// (time in local time, kind, display text, state), interrupted ones first, then newest first,
// then the damaged bundles (greyed, with their reason, never chosen), with Restore and
// Close. Several lines may be selected; Restore is offered while every selected bundle can
// still be put back, and accepting the dialog names those bundles: the window restores
// them together, all or nothing.
class THistoryForm final : public QDialog {
    Q_OBJECT

public:
    // listing: the prefix's bundles in any order, and its damaged ones. The first
    // restorable bundle starts selected.
    explicit THistoryForm(Removal::TBundleListing listing, QWidget* parent = nullptr);

    // Selects the bundles with these ids (those that can be restored) in place of the
    // first restorable one, and shows note (CP1252) above the list: the window offers
    // restoring bundles together this way.
    void Preselect(const std::vector<std::string>& ids, const std::string& note);

    // Shows the dialog modally over owner, placed as the question dialog is, and no wider
    // than the screen; returns QDialog's result.
    int Run(QWidget* owner);

    // The bundles in the order the list shows them.
    const std::vector<Removal::TBundleInfo>& Bundles() const { return bundles_; }

    const std::vector<Removal::TDamagedBundle>& Damaged() const { return damaged_; }

    // The bundles chosen with Restore, in the list's order, once the dialog was accepted.
    std::vector<Removal::TBundleInfo> Chosen() const;

    static bool Restorable(Removal::TBundleState state);

    // The order the history lists bundles in: interrupted deletions first, then newest first.
    static void SortForHistory(std::vector<Removal::TBundleInfo>& bundles);

private:
    void SelectionChanged();
    void RestoreKnopfClick();
    // The selected lines' bundles (indexes into bundles_, in the list's order) and whether
    // all of them can be restored; damaged lines cannot be selected.
    std::vector<std::size_t> SelectedBundles() const;
    bool SelectionRestorable() const;

    std::vector<Removal::TBundleInfo> bundles_;
    std::vector<Removal::TDamagedBundle> damaged_;
    std::vector<std::size_t> chosen_;

    Dialogs::TOuterPlacement* placement_ = nullptr;
    QTreeWidget* HistoryList = nullptr;
    QLabel* HinweisLabel = nullptr;
    QLabel* LeerLabel = nullptr;
    QPushButton* RestoreKnopf = nullptr;
    QPushButton* SchliessenKnopf = nullptr;
};
