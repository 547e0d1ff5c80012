// SPDX-License-Identifier: MIT
#pragma once

// The history of a prefix's deletions as the windows list it: one row per restore bundle
// (its start in local time, its kind, its item's caption, its state), interrupted runs
// first, then newest first, then the damaged bundles (by folder name, with their reason,
// never chosen). Texts are CP1252 in the interface language, control characters written
// out; a window only draws them.

#include "restorebundle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Removal {

struct THistoryRow {
    std::string Time;
    std::string Kind;
    std::string Name;
    std::string State;
    // The row's tooltip: for a bundle the caption with its value name ("\"Gleich\" [Item1]"),
    // shown at the name; for a damaged bundle its reason, shown at the state.
    std::string Tip;
    bool Damaged = false;
};

struct THistory {
    std::vector<TBundleInfo> Bundles; // in the history's order: row i for i < Bundles.size()
    std::vector<TDamagedBundle> Damaged; // the rows after them
    std::vector<THistoryRow> Rows;
};

// Whether a bundle in this state can still be put back.
bool Restorable(TBundleState state);

// The history's order: a run that was cut off (Started, Restoring) first, then newest first
// by start time, then by folder name, newest first.
void SortForHistory(std::vector<TBundleInfo>& bundles);

// The listing in the history's order with its rows.
THistory MakeHistory(TBundleListing listing);

// The row a fresh history selects (the button and Ctrl+Z alike): the first bundle that
// can still be put back, which is the newest; nothing when none can.
std::optional<std::size_t> FirstRestorable(const THistory& history);

// The rows of the bundles with these ids that can still be put back, in the history's order.
std::vector<std::size_t> RestorableRowsOf(const THistory& history, const std::vector<std::string>& ids);

// Whether Restore may be pressed for these rows: at least one, each a bundle that can
// still be put back.
bool RowsRestorable(const THistory& history, const std::vector<std::size_t>& rows);

} // namespace Removal
