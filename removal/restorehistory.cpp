// SPDX-License-Identifier: MIT
#include "restorehistory.h"

#include "clitexts.h"
#include "localtime.h"
#include "textutil.h"
#include "windowtexts.h"

#include <algorithm>

namespace Removal {

namespace {

std::string StateText(TBundleState state)
{
    using Texts::Txt;
    switch (state) {
    case TBundleState::Started:
        return Txt(Texts::TxtStateStarted);
    case TBundleState::Complete:
        return Txt(Texts::TxtStateComplete);
    case TBundleState::Failed:
        return Txt(Texts::TxtStateFailed);
    case TBundleState::Undone:
        return Txt(Texts::TxtStateUndone);
    case TBundleState::Restored:
        return Txt(Texts::TxtStateRestored);
    case TBundleState::Restoring:
        return Txt(Texts::TxtStateRestoring);
    case TBundleState::Unsettled:
        return Txt(Texts::TxtStateUnsettled);
    }
    // Reached only for a value outside the enumerators, as the switch has no default; the state's
    // plain name is shown then.
    return BundleStateName(state);
}

// The bundle's start in local time; as written when it cannot be read.
std::string StartText(const std::string& utc)
{
    if (const auto local = Platform::LocalTimeText(utc))
        return *local;
    return Platform::VisibleText(utc);
}

} // namespace

// Cut-off, failed and unsettled runs count as restorable too, not just completed ones. The three
// row functions below share this test.
bool Restorable(TBundleState state)
{
    return state != TBundleState::Restored && state != TBundleState::Undone;
}

void SortForHistory(std::vector<TBundleInfo>& bundles)
{
    // Cut-off runs come first whatever their age: a Started bundle from March precedes a Complete
    // one from May.
    std::stable_sort(bundles.begin(), bundles.end(), [](const TBundleInfo& a, const TBundleInfo& b) {
        const auto cutOff = [](TBundleState state) {
            return state == TBundleState::Started || state == TBundleState::Restoring;
        };
        const bool aCut = cutOff(a.Manifest.State);
        const bool bCut = cutOff(b.Manifest.State);
        if (aCut != bCut)
            return aCut;
        // The times are compared as text, which matches their order in time as long as they share
        // one ISO 8601 layout.
        if (a.Manifest.StartTime != b.Manifest.StartTime)
            return a.Manifest.StartTime > b.Manifest.StartTime;
        // Equal start times fall back to the folder name, so the order does not depend on how the
        // folders were read.
        return a.Id > b.Id;
    });
}

THistory MakeHistory(TBundleListing listing)
{
    using Texts::Txt;
    THistory history;
    history.Bundles = std::move(listing.Bundles);
    history.Damaged = std::move(listing.Damaged);
    // Must run before the rows are built: row i stands for Bundles[i], and the functions below use
    // one index for both.
    SortForHistory(history.Bundles);
    for (const TBundleInfo& bundle : history.Bundles) {
        const TBundleManifest& manifest = bundle.Manifest;
        THistoryRow row;
        row.Time = StartText(manifest.StartTime);
        row.Kind
            = Txt(manifest.Kind == TItemKind::Furniture ? Texts::TxtKindFurniture : Texts::TxtKindGadget);
        row.Name = Platform::VisibleText(manifest.DisplayText);
        row.State = StateText(manifest.State);
        // The value name tells apart items whose captions are alike or blank.
        row.Tip = "\"" + row.Name + "\" [" + Platform::VisibleText(manifest.ValueName) + "]";
        history.Rows.push_back(std::move(row));
    }
    // A damaged bundle is shown by its folder's name, with the reason it cannot be read.
    for (const TDamagedBundle& damaged : history.Damaged) {
        THistoryRow row;
        // Folder name and reason are converted from UTF-8 first, unlike the manifest's strings,
        // which are CP1252 already.
        row.Name = Platform::VisibleText(Platform::Utf8ToCp1252(damaged.Id));
        row.Tip = Platform::VisibleText(Platform::Utf8ToCp1252(damaged.Reason));
        row.State = Texts::Fill(Texts::TxtStateDamaged, { row.Tip });
        row.Damaged = true;
        // Damaged rows follow all bundle rows: with 3 bundles and 2 damaged ones, rows 3 and 4
        // have no entry in Bundles.
        history.Rows.push_back(std::move(row));
    }
    return history;
}

// After the sort, a cut-off run is found before any other. The result is empty when nothing can be
// put back.
std::optional<std::size_t> FirstRestorable(const THistory& history)
{
    const auto first = std::find_if(history.Bundles.begin(), history.Bundles.end(),
        [](const TBundleInfo& bundle) { return Restorable(bundle.Manifest.State); });
    if (first == history.Bundles.end())
        return std::nullopt;
    return static_cast<std::size_t>(first - history.Bundles.begin());
}

// Rows come in the history's order, not that of ids; an id that is absent or no longer restorable
// is dropped.
std::vector<std::size_t> RestorableRowsOf(const THistory& history, const std::vector<std::string>& ids)
{
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < history.Bundles.size(); ++i)
        if (std::find(ids.begin(), ids.end(), history.Bundles[i].Id) != ids.end()
            && Restorable(history.Bundles[i].Manifest.State))
            rows.push_back(i);
    return rows;
}

bool RowsRestorable(const THistory& history, const std::vector<std::size_t>& rows)
{
    // all_of holds for an empty selection, hence the separate check. The bound is tested before
    // indexing, so one damaged row makes the whole selection unrestorable.
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](std::size_t row) {
        return row < history.Bundles.size() && Restorable(history.Bundles[row].Manifest.State);
    });
}

} // namespace Removal
