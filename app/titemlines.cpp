// SPDX-License-Identifier: MIT
#include "titemlines.h"

#include <utility>

// Feeds a flat, one-column list of captions and optional tips to a view. Reset swaps in a whole
// new set, and the view then asks for counts, texts and flags by row.
TItemLines::TItemLines(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TItemLines::Reset(std::vector<TLine> lines)
{
    // The swap must lie between these two calls, so that views drop their old indexes.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int TItemLines::rowCount(const QModelIndex& parent) const
{
    // A line has no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TItemLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() < 0
        || static_cast<std::size_t>(index.row()) >= lines_.size())
        return {};
    const TLine& line = lines_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return line.Text;
    // An empty tip falls through to an invalid value, which Qt treats as no tip.
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) && !line.Tip.isEmpty())
        return line.Tip;
    return {};
}

Qt::ItemFlags TItemLines::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
