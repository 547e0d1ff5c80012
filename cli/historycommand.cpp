// SPDX-License-Identifier: MIT
#include "historycommand.h"

#include "exitcodes.h"
#include "output.h"

#include "restore.h"
#include "restorebundle.h"
#include "texts.h"
#include "textutil.h"
#include "wineserverprobe.h"

#include <QJsonArray>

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

QJsonObject BundleJson(const Removal::TBundleInfo& bundle)
{
    const Removal::TBundleManifest& manifest = bundle.Manifest;
    return QJsonObject { { "id", QString::fromStdString(bundle.Id) },
        { "time", QString::fromStdString(manifest.StartTime) }, { "kind", KindOf(manifest) },
        { "valueName", JsonText(manifest.ValueName) }, { "displayText", JsonText(manifest.DisplayText) },
        { "blockName", JsonText(manifest.BlockName) }, { "state", Removal::BundleStateName(manifest.State) },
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
        QJsonArray array;
        for (const Removal::TBundleInfo& bundle : bundles)
            array.append(BundleJson(bundle));
        reporter.Document(QJsonObject { { "bundles", array } });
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
            reporter.Fail(kExitUsage,
                "no restore bundle \"" + *id + "\" for this prefix; `zorvik-cli history` lists them");
            return kExitUsage;
        }
        return reporter.Fail(kExitNotDone, "no deletion of this prefix left to restore");
    }
    if (!Restorable(chosen->Manifest.State))
        return reporter.Fail(kExitNotDone,
            "bundle " + chosen->Id + " was " + Removal::BundleStateName(chosen->Manifest.State) + " already");

    const Removal::TRestoreResult result = Removal::RestoreBundle(chosen->Dir);
    QJsonArray conflicts;
    for (const Removal::TRestoreConflict& conflict : result.Conflicts) {
        conflicts.append(
            QJsonObject { { "path", JsonText(conflict.Path) }, { "reason", JsonText(conflict.Reason) } });
        reporter.Err() << "  " << Shown(conflict.Path) << ": " << Shown(conflict.Reason) << '\n';
    }
    if (!result.Restored)
        reporter.Message("nothing restored: " + std::to_string(result.Conflicts.size()) + " conflict(s)");
    if (reporter.Json()) {
        Removal::TBundleInfo after = *chosen;
        if (result.Restored)
            after.Manifest.State = Removal::TBundleState::Restored;
        QJsonObject document = BundleJson(after);
        document["restored"] = result.Restored;
        document["conflicts"] = conflicts;
        reporter.Document(document);
    } else if (result.Restored) {
        reporter.Out() << BundleLine(*chosen, Removal::TBundleState::Restored) << '\n';
    }
    return result.Restored ? kExitDone : kExitNotDone;
}

} // namespace Cli
