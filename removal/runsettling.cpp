// SPDX-License-Identifier: MIT
#include "runsettling.h"

#include "prefixlock.h"
#include "restore.h"
#include "restorebundle.h"

#include "hostdirectories.h"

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
        bool interrupted = false; // a run cut off may have left its temporary files
        for (const TBundleInfo& info : ReadPrefixBundles(bundleRoot, prefixRoot).Bundles) {
            any = any || info.Manifest.State == TBundleState::Unsettled;
            interrupted = interrupted || info.Manifest.State == TBundleState::Started
                || info.Manifest.State == TBundleState::Restoring;
        }
        if (!any && !interrupted)
            return 0;
        const auto lock = LockPrefix(bundleRoot, prefixRoot, 0);
        if (!lock.Held())
            return 0;
        if (interrupted) {
            const Platform::TWinePrefix prefix(prefixRoot);
            RemoveInterruptedSaves(prefix, Host::ReadDirectories(prefix).ImportDir);
        }
        return any ? SettleUndoneRunsLocked(bundleRoot, prefixRoot) : 0;
    } catch (const std::exception&) {
        // No lock file, no settling now.
        return 0;
    }
}

} // namespace Removal
