// SPDX-License-Identifier: MIT
#pragma once

// The installation's check: registry entries and script blocks that do not meet, names
// that no file provides, and files that nothing names. It reports; it never deletes.

#include "installation.h"
#include "itemheader.h"
#include "itemreport.h"

#include <string>
#include <vector>

namespace Cli {

struct TAuditBlock {
    std::string ScriptPath; // Windows path
    std::string HeaderName;
    std::int32_t FirstLine = 0; // 1-based
};

struct TMissingName {
    TNameKind Kind = TNameKind::JpegTexture;
    std::string Name;
    std::vector<TBlockRef> UsedBy;
};

struct TAuditReport {
    // Registry entries whose block no candidate script file holds.
    std::vector<TListedItem> EntriesWithoutBlock;
    // Blocks of candidate script files that no registry entry names.
    std::vector<TAuditBlock> BlocksWithoutEntry;
    // Texture and surface names that blocks of candidate files use and no file provides.
    std::vector<TMissingName> MissingFiles;
    // Files of JPG\ and BMP\ (as the deletion walks them) and of Srf\ that no block of any
    // "*.uni" file names and that are no listed item's preview. Windows paths.
    std::vector<std::string> UnreferencedFiles;

    bool Clean() const
    {
        return EntriesWithoutBlock.empty() && BlocksWithoutEntry.empty() && MissingFiles.empty()
            && UnreferencedFiles.empty();
    }
};

// The block names whose headers the survey's header keys cannot show (a name ending in a
// blank or control character): SurveyScripts tests them with the scan's own header test.
std::vector<std::string> AuditProbes(const TInstallation& installation);

// The header keys of every listed item ("furn"/"serv" + block name, lower case); it reads
// the names from installation's items, which must outlive it.
Removal::TItemHeaderSet AuditKeys(const TInstallation& installation);

// scripts: SurveyScripts of every "*.uni" file with AuditProbes and AuditKeys; keys:
// AuditKeys, the header names of the listed items, given up as soon as the blocks are
// checked.
TAuditReport RunAudit(const TInstallation& installation, const std::vector<TSurveyedScript>& scripts,
    Removal::TItemHeaderSet keys);

} // namespace Cli
