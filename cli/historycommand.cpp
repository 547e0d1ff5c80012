// SPDX-License-Identifier: MIT
#include "historycommand.h"

#include "exitcodes.h"
#include "output.h"

#include "clitexts.h"
#include "restore.h"
#include "restorebundle.h"
#include "restorehistory.h"
#include "texts.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace Cli {

namespace {

namespace fs = std::filesystem;

// Both commands find their bundles through this listing, so `restore` treats the ID of another
// prefix's bundle as unknown.
Removal::TBundleListing PrefixBundles(const TInstallation& installation)
{
    return Removal::ReadPrefixBundles(Removal::DefaultBundleRoot(), installation.Prefix().Root());
}

const char* KindOf(const Removal::TBundleManifest& manifest)
{
    return Host::KindName(manifest.Kind);
}

// Takes the state from the manifest, so a caller that wants to show a newer state has to pass a
// changed copy, as RestoreCommand does. "changes" is the number of manifest entries.
TJson BundleJson(const Removal::TBundleInfo& bundle)
{
    const Removal::TBundleManifest& manifest = bundle.Manifest;
    return TJson { { "id", JsonUtf8(bundle.Id) }, { "time", JsonUtf8(manifest.StartTime) },
        { "kind", KindOf(manifest) }, { "valueName", JsonText(manifest.ValueName) },
        { "displayText", JsonText(manifest.DisplayText) }, { "blockName", JsonText(manifest.BlockName) },
        { "state", Removal::BundleStateName(manifest.State) },
        { "changes", static_cast<int>(manifest.Entries.size()) } };
}

// The state is a parameter of its own because after a restore the manifest in memory still holds
// the state read before it.
std::string BundleLine(const Removal::TBundleInfo& bundle, Removal::TBundleState state)
{
    const Removal::TBundleManifest& manifest = bundle.Manifest;
    return Shown(bundle.Id) + '\t' + Shown(manifest.StartTime) + '\t' + KindOf(manifest) + '\t'
        + Removal::BundleStateName(state) + "\t\"" + Shown(manifest.DisplayText) + "\"";
}

// A bundle that cannot be read: listed with the reason.
TJson DamagedJson(const Removal::TDamagedBundle& bundle)
{
    return TJson { { "id", JsonUtf8(bundle.Id) }, { "reason", JsonUtf8(bundle.Reason) } };
}

// The two empty columns stand for time and kind, so "damaged" falls in the fourth column, where
// BundleLine puts the state, and the reason in the fifth.
std::string DamagedLine(const Removal::TDamagedBundle& bundle)
{
    return Shown(bundle.Id) + "\t\t\tdamaged\t" + Shown(bundle.Reason);
}

} // namespace

int HistoryCommand(const TInstallation& installation, TReporter& reporter)
{
    const Removal::TBundleListing listing = PrefixBundles(installation);
    if (reporter.Json()) {
        TJson array = TJson::array();
        for (const Removal::TBundleInfo& bundle : listing.Bundles)
            array.push_back(BundleJson(bundle));
        TJson damaged = TJson::array();
        for (const Removal::TDamagedBundle& bundle : listing.Damaged)
            damaged.push_back(DamagedJson(bundle));
        reporter.Document(TJson { { "bundles", array }, { "damaged", damaged } });
    } else {
        for (const Removal::TBundleInfo& bundle : listing.Bundles)
            reporter.Out() << BundleLine(bundle, bundle.Manifest.State) << '\n';
        for (const Removal::TDamagedBundle& bundle : listing.Damaged)
            reporter.Out() << DamagedLine(bundle) << '\n';
    }
    // Damaged bundles do not change the exit code, nor does an empty listing: the history was
    // shown either way.
    return kExitDone;
}

int RestoreCommand(
    const TInstallation& installation, const std::vector<std::string>& ids, TReporter& reporter)
{
    // A running wineserver keeps the registry in memory and writes it back to its files later,
    // which could overwrite what a restore puts there. Hence the test before anything else.
    if (Platform::WineServerRunning(installation.Prefix()))
        return reporter.Fail(kExitPlannerRunning, Texts::Txt(Texts::TxtHostRunning));
    const Removal::TBundleListing listing = PrefixBundles(installation);
    // These point into listing.Bundles, so listing must stay alive and unchanged until the last
    // line is printed.
    std::vector<const Removal::TBundleInfo*> chosen;
    for (const std::string& id : ids) {
        const auto it = std::find_if(listing.Bundles.begin(), listing.Bundles.end(),
            [&](const Removal::TBundleInfo& bundle) { return bundle.Id == id; });
        // Every ID is checked in this loop before the restore starts, so one unknown ID among
        // several leaves all the bundles untouched.
        if (it == listing.Bundles.end()) {
            reporter.Fail(kExitUsage, Texts::Fill(Texts::TxtCliNoBundle, { Platform::Utf8ToCp1252(id) }));
            return kExitUsage;
        }
        // A known bundle whose state rules out a restore ends with kExitNotDone, not with the
        // kExitUsage of an unknown ID, and the message names the state.
        if (!Removal::Restorable(it->Manifest.State))
            return reporter.Fail(kExitNotDone,
                Texts::Fill(Texts::TxtCliBundleDone,
                    { Platform::Utf8ToCp1252(it->Id), Removal::BundleStateName(it->Manifest.State) }));
        // Compares addresses within the listing, so an ID given twice is taken once: "a b a"
        // becomes a, b, in the order of the command line.
        if (std::find(chosen.begin(), chosen.end(), &*it) == chosen.end())
            chosen.push_back(&*it);
    }
    if (ids.empty()) {
        // A restore that was cut off comes first: its item is half back.
        for (const Removal::TBundleInfo& bundle : listing.Bundles)
            if (bundle.Manifest.State == Removal::TBundleState::Restoring) {
                chosen.push_back(&bundle);
                break;
            }
        // Only without a cut-off restore. The listing runs from newest to oldest, so the first
        // restorable bundle is the newest, and the search stops there.
        if (chosen.empty())
            for (const Removal::TBundleInfo& bundle : listing.Bundles)
                if (Removal::Restorable(bundle.Manifest.State)) {
                    chosen.push_back(&bundle);
                    break;
                }
        if (chosen.empty())
            return reporter.Fail(kExitNotDone, Texts::Txt(Texts::TxtCliNothingToRestore));
    }

    std::vector<std::filesystem::path> dirs;
    for (const Removal::TBundleInfo* bundle : chosen)
        dirs.push_back(bundle->Dir);
    // Each step on standard error, as a deletion shows its steps.
    Removal::TRestoreOptions options;
    options.Progress = [&reporter](const Removal::TRestoreStep& step) {
        // endl rather than a plain line break: each step is flushed and can be seen while the next
        // one is still at work.
        reporter.Err() << "  " << Shown(Removal::RestoreStepText(step)) << std::endl;
    };
    // All directories go into one call, since the bundles are restored together or not at all. One
    // call per bundle would lose that.
    const Removal::TRestoreResult result = Removal::RestoreBundles(dirs, options);
    if (result.Busy)
        return reporter.Fail(kExitNotDone, Texts::Txt(Texts::TxtOtherZorvikRunning));
    // Collected for the JSON document, but also printed to standard error in both output modes.
    TJson conflicts = TJson::array();
    for (const Removal::TRestoreConflict& conflict : result.Conflicts) {
        conflicts.push_back(
            TJson { { "path", JsonText(conflict.Path) }, { "reason", JsonText(conflict.Reason) } });
        reporter.Err() << "  " << Shown(conflict.Path) << ": " << Shown(conflict.Reason) << '\n';
    }
    TJson needed = TJson::array();
    // With a and b chosen and c needed, the message proposes "zorvik-cli restore a b c". The
    // command is put together in UTF-8 and converted as a whole, as the message texts are CP1252.
    if (!result.NeededBundles.empty()) {
        // The command that restores these together with the bundles that hold their files.
        std::string command = "zorvik-cli restore";
        for (const Removal::TBundleInfo* bundle : chosen)
            command += " " + bundle->Id;
        for (const Removal::TNeededBundle& bundle : result.NeededBundles) {
            command += " " + bundle.Id;
            needed.push_back(JsonUtf8(bundle.Id));
        }
        reporter.Message(Texts::Fill(Texts::TxtCliRestoreTogether, { Platform::Utf8ToCp1252(command) }));
    }
    // The number in this message counts conflicts, not bundles: two bundles with three conflicting
    // paths between them give 3.
    if (!result.Restored)
        reporter.Message(
            Texts::Fill(Texts::TxtCliNothingRestored, { std::to_string(result.Conflicts.size()) }));
    if (reporter.Json()) {
        TJson restored = TJson::array();
        for (const Removal::TBundleInfo* bundle : chosen) {
            // The listing dates from before the run, so the new state is set on a copy. If nothing
            // was restored, the state goes out as it was read.
            Removal::TBundleInfo after = *bundle;
            if (result.Restored)
                after.Manifest.State = Removal::TBundleState::Restored;
            restored.push_back(BundleJson(after));
        }
        // The fields of the first bundle also stand at the top level, beside the full list in
        // "bundles". front() needs at least one element, and chosen cannot be empty here: each ID
        // added its bundle or returned, and without IDs an empty choice returned above.
        TJson document = restored.front();
        document["bundles"] = restored;
        document["restored"] = result.Restored;
        document["conflicts"] = conflicts;
        document["needed"] = needed;
        reporter.Document(document);
    } else if (result.Restored) {
        // Standard output gets lines only for a restore that took place; otherwise the messages on
        // standard error are all there is.
        for (const Removal::TBundleInfo* bundle : chosen)
            reporter.Out() << BundleLine(*bundle, Removal::TBundleState::Restored) << '\n';
    }
    return result.Restored ? kExitDone : kExitNotDone;
}

} // namespace Cli
