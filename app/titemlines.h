// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

// The lines of one of the window's lists: a read-only list of texts, each line selectable
// and enabled, as the lines the combo box makes itself. Replaced whole at each load; holds
// its own texts, so it never reads the items the window releases.
class TItemLines final : public QAbstractListModel {
public:
    explicit TItemLines(QObject* parent = nullptr);

    struct TLine {
        QString Text; // the caption
        QString Tip; // tooltip and accessible name when the caption alone cannot tell it apart
    };

    // The new lines in their order; views are told the whole model changed.
    void Reset(std::vector<TLine> lines);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TLine> lines_;
};
