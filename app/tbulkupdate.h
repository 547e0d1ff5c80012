// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

// Adding lines neither redraws the combo box nor raises its change signals, and both are
// back on every way out.
class TBulkUpdate final {
public:
    explicit TBulkUpdate(QComboBox& combo)
        : combo_(combo)
        , wasBlocked_(combo.blockSignals(true))
    {
        combo_.setUpdatesEnabled(false);
    }
    ~TBulkUpdate()
    {
        combo_.setUpdatesEnabled(true);
        combo_.blockSignals(wasBlocked_);
    }
    TBulkUpdate(const TBulkUpdate&) = delete;
    TBulkUpdate& operator=(const TBulkUpdate&) = delete;

private:
    QComboBox& combo_;
    bool wasBlocked_;
};
