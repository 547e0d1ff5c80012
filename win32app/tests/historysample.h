// SPDX-License-Identifier: MIT
#pragma once

// The history the history dialog's tests show: three bundles (the newest restored, then two
// deletions) and a damaged one, and the dialog's German captions.

#include "thistorywindow.h"

#include "restorehistory.h"

#include <optional>

namespace HistorySample {

inline Removal::TBundleInfo Bundle(const char* id, const char* start, Removal::TBundleState state)
{
    Removal::TBundleInfo bundle;
    bundle.Id = id;
    bundle.Manifest.DisplayText = id;
    bundle.Manifest.StartTime = start;
    bundle.Manifest.State = state;
    return bundle;
}

inline Removal::THistory SampleHistory()
{
    Removal::TBundleListing listing;
    listing.Bundles = { Bundle("Alt", "2026-01-01T10:00:00Z", Removal::TBundleState::Complete),
        Bundle("Mitte", "2026-01-02T10:00:00Z", Removal::TBundleState::Complete),
        Bundle("Neu", "2026-01-03T10:00:00Z", Removal::TBundleState::Restored) };
    listing.Damaged = { Removal::TDamagedBundle { "x", "Kaputt", "not JSON", std::nullopt } };
    return Removal::MakeHistory(listing);
}

inline Win32Ui::THistoryCaptions Captions()
{
    Win32Ui::THistoryCaptions captions;
    captions.Title = "Zorvik \x97 Verlauf";
    captions.ListName = "Verlauf";
    captions.Time = "Zeit";
    captions.Kind = "Art";
    captions.Name = "Name";
    captions.State = "Zustand";
    captions.Restore = "Wiederherstellen";
    captions.Close = "Schlie\xdf"
                     "en";
    captions.NothingToRestore = "Nichts wiederherzustellen.";
    return captions;
}

} // namespace HistorySample
