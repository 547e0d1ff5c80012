// SPDX-License-Identifier: MIT
#include "runsettling.h"

#include "prefixlock.h"
#include "restorebundle.h"

#include "registry.h"
#include "wineserverprobe.h"

#include <exception>

namespace Removal {

void SettleUndoneRunsLocked(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot)
{
    try {
        const Platform::TWinePrefix prefix(prefixRoot);
        for (const TBundleInfo& info : ReadPrefixBundles(bundleRoot, prefixRoot).Bundles) {
            if (info.Manifest.State != TBundleState::Unsettled)
                continue;
            if (Platform::WineServerRunning(prefix))
                return;
            try {
                for (const TBundleEntry& entry : info.Manifest.Entries)
                    if (entry.Kind == TBundleEntryKind::RegistryValue
                        && !Platform::CurrentLinesOfValue(prefix, entry.Key, entry.Lines))
                        Platform::InsertValueLines(prefix, entry.Key, entry.Lines);
                MarkBundle(info.Dir, TBundleState::Undone);
            } catch (const std::exception&) {
                // Tried again at the next start.
            }
        }
    } catch (const std::exception&) {
        // A bundle root that cannot be listed has nothing to settle now.
    }
}

void SettleUndoneRuns(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot)
{
    try {
        const auto lock = LockPrefix(bundleRoot, prefixRoot, 0);
        if (lock.Held())
            SettleUndoneRunsLocked(bundleRoot, prefixRoot);
    } catch (const std::exception&) {
        // No lock file, no settling now.
    }
}

} // namespace Removal
