// SPDX-License-Identifier: MIT
#include "runsettling.h"

#include "prefixlock.h"
#include "restorebundle.h"

#include "registry.h"
#include "wineserverprobe.h"

#include <exception>

namespace Removal {

int SettleUndoneRunsLocked(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot)
{
    int putBack = 0;
    try {
        const Platform::TWinePrefix prefix(prefixRoot);
        for (const TBundleInfo& info : ReadPrefixBundles(bundleRoot, prefixRoot).Bundles) {
            if (info.Manifest.State != TBundleState::Unsettled)
                continue;
            if (Platform::WineServerRunning(prefix))
                return putBack;
            try {
                for (const TBundleEntry& entry : info.Manifest.Entries)
                    if (entry.Kind == TBundleEntryKind::RegistryValue
                        && !Platform::CurrentLinesOfValue(prefix, entry.Key, entry.Lines)) {
                        Platform::InsertValueLines(prefix, entry.Key, entry.Lines);
                        ++putBack;
                    }
                MarkBundle(info.Dir, TBundleState::Undone);
            } catch (const std::exception&) {
                // Tried again at the next start.
            }
        }
    } catch (const std::exception&) {
        // A bundle root that cannot be listed has nothing to settle now.
    }
    return putBack;
}

int SettleUndoneRuns(const std::filesystem::path& bundleRoot, const std::filesystem::path& prefixRoot)
{
    try {
        // Nothing to settle is the common case: no lock file is made for it.
        bool any = false;
        for (const TBundleInfo& info : ReadPrefixBundles(bundleRoot, prefixRoot).Bundles)
            any = any || info.Manifest.State == TBundleState::Unsettled;
        if (!any)
            return 0;
        const auto lock = LockPrefix(bundleRoot, prefixRoot, 0);
        return lock.Held() ? SettleUndoneRunsLocked(bundleRoot, prefixRoot) : 0;
    } catch (const std::exception&) {
        // No lock file, no settling now.
        return 0;
    }
}

} // namespace Removal
