// SPDX-License-Identifier: MIT
#include "historycommand.h"

#include "exitcodes.h"
#include "output.h"

#include "clitexts.h"
#include "restore.h"
#include "restorebundle.h"
#include "texts.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <filesystem>
#include <vector>

namespace Cli {

namespace {

namespace fs = std::filesystem;

bool SamePrefix(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const fs::path left = fs::weakly_canonical(a, ec);
    const fs::path right = fs::weakly_canonical(b, ec);
    return left.lexically_normal() == right.lexically_normal();
}

std::vector<Removal::TBundleInfo> PrefixBundles(const TInstallation& installation)
{
    std::vector<Removal::TBundleInfo> bundles;
    for (Removal::TBundleInfo& bundle : Removal::ListBundles(Removal::DefaultBundleRoot()))
        if (SamePrefix(bundle.Manifest.Prefix, installation.Prefix().Root()))
            bundles.push_back(std::move(bundle));
    return bundles;
}

const char* KindOf(const Removal::TBundleManifest& manifest)
{
    return Host::KindName(manifest.Kind);
}

TJson BundleJson(const Removal::TBundleInfo& bundle)
{
    const Removal::TBundleManifest& manifest = bundle.Manifest;
    return TJson { { "id", JsonUtf8(bundle.Id) }, { "time", JsonUtf8(manifest.StartTime) },
        { "kind", KindOf(manifest) }, { "valueName", JsonText(manifest.ValueName) },
        { "displayText", JsonText(manifest.DisplayText) }, { "blockName", JsonText(manifest.BlockName) },
        { "state", Removal::BundleStateName(manifest.State) },
        { "changes", static_cast<int>(manifest.Entries.size()) } };
}

std::string BundleLine(const Removal::TBundleInfo& bundle, Removal::TBundleState state)
{
    const Removal::TBundleManifest& manifest = bundle.Manifest;
    return Shown(bundle.Id) + '\t' + Shown(manifest.StartTime) + '\t' + KindOf(manifest) + '\t'
        + Removal::BundleStateName(state) + "\t\"" + Shown(manifest.DisplayText) + "\"";
}

bool Restorable(Removal::TBundleState state)
{
    return state != Removal::TBundleState::Restored && state != Removal::TBundleState::Undone;
}

} // namespace

int HistoryCommand(const TInstallation& installation, TReporter& reporter)
{
    const std::vector<Removal::TBundleInfo> bundles = PrefixBundles(installation);
    if (reporter.Json()) {
        TJson array = TJson::array();
        for (const Removal::TBundleInfo& bundle : bundles)
            array.push_back(BundleJson(bundle));
        reporter.Document(TJson { { "bundles", array } });
    } else {
        for (const Removal::TBundleInfo& bundle : bundles)
            reporter.Out() << BundleLine(bundle, bundle.Manifest.State) << '\n';
    }
    return kExitDone;
}

int RestoreCommand(
    const TInstallation& installation, const std::optional<std::string>& id, TReporter& reporter)
{
    if (Platform::WineServerRunning(installation.Prefix()))
        return reporter.Fail(kExitPlannerRunning, Texts::Txt(Texts::TxtHostRunning));
    const std::vector<Removal::TBundleInfo> bundles = PrefixBundles(installation);
    const Removal::TBundleInfo* chosen = nullptr;
    for (const Removal::TBundleInfo& bundle : bundles) {
        if (id ? bundle.Id == *id : Restorable(bundle.Manifest.State)) {
            chosen = &bundle;
            break;
        }
    }
    if (!chosen) {
        if (id) {
            reporter.Fail(kExitUsage, Texts::Fill(Texts::TxtCliNoBundle, { Platform::Utf8ToCp1252(*id) }));
            return kExitUsage;
        }
        return reporter.Fail(kExitNotDone, Texts::Txt(Texts::TxtCliNothingToRestore));
    }
    if (!Restorable(chosen->Manifest.State))
        return reporter.Fail(kExitNotDone,
            Texts::Fill(Texts::TxtCliBundleDone,
                { Platform::Utf8ToCp1252(chosen->Id), Removal::BundleStateName(chosen->Manifest.State) }));

    const Removal::TRestoreResult result = Removal::RestoreBundle(chosen->Dir);
    TJson conflicts = TJson::array();
    for (const Removal::TRestoreConflict& conflict : result.Conflicts) {
        conflicts.push_back(
            TJson { { "path", JsonText(conflict.Path) }, { "reason", JsonText(conflict.Reason) } });
        reporter.Err() << "  " << Shown(conflict.Path) << ": " << Shown(conflict.Reason) << '\n';
    }
    if (!result.Restored)
        reporter.Message(
            Texts::Fill(Texts::TxtCliNothingRestored, { std::to_string(result.Conflicts.size()) }));
    if (reporter.Json()) {
        Removal::TBundleInfo after = *chosen;
        if (result.Restored)
            after.Manifest.State = Removal::TBundleState::Restored;
        TJson document = BundleJson(after);
        document["restored"] = result.Restored;
        document["conflicts"] = conflicts;
        reporter.Document(document);
    } else if (result.Restored) {
        reporter.Out() << BundleLine(*chosen, Removal::TBundleState::Restored) << '\n';
    }
    return result.Restored ? kExitDone : kExitNotDone;
}

} // namespace Cli
