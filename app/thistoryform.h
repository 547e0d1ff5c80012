// SPDX-License-Identifier: MIT
#pragma once

#include "restorebundle.h"

#include <QDialog>

#include <optional>
#include <vector>

namespace Dialogs {
class TOuterPlacement;
}

class QLabel;
class QPushButton;
class QTreeWidget;

// The deletions of the prefix that can be looked back on: one line per restore bundle
// (time in local time, kind, display text, state), interrupted ones first, then newest first,
// with Restore and Close. Restore is offered for a bundle that can still be put back;
// accepting the dialog names that bundle, the window does the restoring.
class THistoryForm final : public QDialog {
    Q_OBJECT

public:
    // bundles: the prefix's bundles in any order. The first restorable one starts selected.
    explicit THistoryForm(std::vector<Removal::TBundleInfo> bundles, QWidget* parent = nullptr);

    // Shows the dialog modally over owner, placed as the question dialog is, and no wider
    // than the screen; returns QDialog's result.
    int Run(QWidget* owner);

    // The bundles in the order the list shows them.
    const std::vector<Removal::TBundleInfo>& Bundles() const { return bundles_; }

    // The bundle chosen with Restore, once the dialog was accepted.
    const Removal::TBundleInfo* Chosen() const;

    static bool Restorable(Removal::TBundleState state);

    // The order the history lists bundles in: interrupted deletions first, then newest first.
    static void SortForHistory(std::vector<Removal::TBundleInfo>& bundles);

private:
    void SelectionChanged();
    void RestoreKnopfClick();

    std::vector<Removal::TBundleInfo> bundles_;
    std::optional<std::size_t> chosen_;

    Dialogs::TOuterPlacement* placement_ = nullptr;
    QTreeWidget* HistoryList = nullptr;
    QLabel* LeerLabel = nullptr;
    QPushButton* RestoreKnopf = nullptr;
    QPushButton* SchliessenKnopf = nullptr;
};
