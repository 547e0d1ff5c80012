// SPDX-License-Identifier: MIT
#include "audit.h"

#include "hostpath.h"
#include "itemheader.h"
#include "textutil.h"
#include "treewalk.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace Cli {

namespace {

// A file of a picture or surface folder, with its name as the deletion compares it.
struct TFoundFile {
    std::string WindowsPath;
    std::string LowerName;
    // When false, the file provides no name and no block's use counts for it; only a match as a
    // preview keeps it out of the unreferenced files.
    bool NameExact = true;
};

std::vector<TFoundFile> WalkFiles(const Platform::TFileSystem& fileSystem, const std::string& dir)
{
    std::vector<TFoundFile> files;
    // Opened as the deletion opens it (no link followed below the drive's root), so the
    // audit reports only files a deletion could reach.
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(dir);
    if (!folder.Handle.IsOpen())
        return files;
    Platform::WalkTree(std::move(folder.Handle), Platform::Utf8FromPath(folder.HostPath),
        [&](const Platform::TTreeFile& file) {
            files.push_back({ dir + std::string(file.WindowsSubdir) + std::string(file.Name),
                Platform::LowerAscii(file.Name), file.NameExact });
            return Platform::TWalkStep::Continue;
        });
    return files;
}

// The surface folder is one level: the deletion names Srf\<name> only.
std::vector<TFoundFile> ListSurfaceFolder(const Platform::TFileSystem& fileSystem, const std::string& dir)
{
    std::vector<TFoundFile> files;
    Platform::TDirEnumeration entries = fileSystem.Enumerate(dir, "*.*");
    Platform::TSearchRec rec;
    while (entries.Next(rec)) {
        if (Platform::IsDirectoryOrLinkToOne(rec))
            continue;
        files.push_back({ dir + rec.Name, Platform::LowerAscii(rec.Name), rec.NameExact });
    }
    return files;
}

// The set drops the folders: a texture name counts as provided wherever in the tree its file lies,
// and files of equal name in two subfolders become one entry.
std::unordered_set<std::string> ExactNames(const std::vector<TFoundFile>& files)
{
    std::unordered_set<std::string> names;
    for (const TFoundFile& file : files)
        if (file.NameExact)
            names.insert(file.LowerName);
    return names;
}

// Any separator, colon or double full stop is enough, so "sub\a.bmp", "c:a.bmp" and "a..bmp" all
// count as path-like.
bool IsPathLike(std::string_view name)
{
    return name.find_first_of("\\/:") != std::string_view::npos || Platform::Contains(name, "..");
}

bool EndsInBlank(std::string_view name)
{
    // The cast matters where char is signed: Ü (0xDC) would be -36 there and pass as a blank.
    return !name.empty() && static_cast<unsigned char>(name.back()) <= 32;
}

} // namespace

Removal::TItemHeaderSet AuditKeys(const TInstallation& installation)
{
    const std::vector<TListedItem>& items = installation.Items();
    return Removal::TItemHeaderSet(
        items.size(), [&items](std::uint32_t at) { return items[at].Item->BlockName(); });
}

std::vector<std::string> AuditProbes(const TInstallation& installation)
{
    std::vector<std::string> probes;
    for (const TListedItem& listed : installation.Items())
        if (EndsInBlank(listed.Item->BlockName()))
            probes.emplace_back(listed.Item->BlockName());
    return probes;
}

TAuditReport RunAudit(const TInstallation& installation, const std::vector<TSurveyedScript>& scripts,
    Removal::TItemHeaderSet entryKeys)
{
    TAuditReport report;
    const Platform::TFileSystem& fileSystem = installation.FileSystem();
    const std::string& agencyDir = installation.AgencyDir();

    const std::vector<TFoundFile> jpgFiles = WalkFiles(fileSystem, agencyDir + "JPG\\");
    const std::vector<TFoundFile> bmpFiles = WalkFiles(fileSystem, agencyDir + "BMP\\");
    const std::vector<TFoundFile> srfFiles = ListSurfaceFolder(fileSystem, agencyDir + "Srf\\");
    const std::unordered_set<std::string> jpgNames = ExactNames(jpgFiles);
    const std::unordered_set<std::string> bmpNames = ExactNames(bmpFiles);
    const std::unordered_set<std::string> srfNames = ExactNames(srfFiles);

    // Blocks without an entry, and names without a file, in file order; each missing
    // name once, with every block that uses it.
    std::map<std::pair<TNameKind, std::string>, std::size_t> missingAt;
    std::unordered_set<std::string> usedJpeg;
    std::unordered_set<std::string> usedBmp;
    std::unordered_set<std::string> usedSurface;
    for (const TSurveyedScript& script : scripts) {
        for (const Removal::TScriptBlock& block : script.Blocks) {
            block.JpegNames.ForEachDistinct([&](std::string_view name) { usedJpeg.emplace(name); });
            block.BmpNames.ForEachDistinct([&](std::string_view name) { usedBmp.emplace(name); });
            block.SurfaceNames.ForEachDistinct([&](std::string_view name) { usedSurface.emplace(name); });
            if (!script.Candidate)
                continue;
            if (!entryKeys.Contains(block.HeaderName))
                report.BlocksWithoutEntry.push_back(
                    { script.WindowsPath, block.HeaderName, block.FirstLine + 1 });
            const std::pair<TNameKind, const Removal::TNameList*> kinds[] = {
                { TNameKind::JpegTexture, &block.JpegNames },
                { TNameKind::BmpTexture, &block.BmpNames },
                { TNameKind::Surface, &block.SurfaceNames },
            };
            for (const auto& kindAndNames : kinds) {
                const TNameKind kind = kindAndNames.first;
                const auto& present = kind == TNameKind::JpegTexture ? jpgNames
                    : kind == TNameKind::BmpTexture                  ? bmpNames
                                                                     : srfNames;
                // A name listed again in the block changes nothing: each is met once.
                kindAndNames.second->ForEachDistinct([&](std::string_view name) {
                    const bool provided = kind == TNameKind::Surface
                        ? !IsPathLike(name) && present.contains(Platform::LowerAscii(name))
                        : present.contains(Platform::LowerAscii(name));
                    if (provided)
                        return;
                    auto [at, added]
                        = missingAt.try_emplace({ kind, std::string(name) }, report.MissingFiles.size());
                    if (added)
                        report.MissingFiles.push_back({ kind, std::string(name), {} });
                    auto& usedBy = report.MissingFiles[at->second].UsedBy;
                    if (usedBy.empty() || usedBy.back().HeaderName != block.HeaderName
                        || usedBy.back().ScriptPath != script.WindowsPath)
                        usedBy.push_back({ block.HeaderName, script.WindowsPath });
                });
            }
        }
    }
    // Each of the three parts below is as large as the item list at most; one at a time,
    // their room is used again rather than added up.
    entryKeys = Removal::TItemHeaderSet(0, {});

    // Unreferenced files: named by no block and no listed item's preview.
    {
        const TPreviewPrefixes previewPrefixes(installation.Items());
        auto isPreview = [&](const TFoundFile& file) { return previewPrefixes.Matches(file.LowerName); };
        const std::pair<const std::vector<TFoundFile>*, const std::unordered_set<std::string>*> trees[] = {
            { &jpgFiles, &usedJpeg },
            { &bmpFiles, &usedBmp },
            { &srfFiles, &usedSurface },
        };
        for (const auto& [files, used] : trees)
            for (const TFoundFile& file : *files)
                if (!(file.NameExact && used->contains(file.LowerName)) && !isPreview(file))
                    report.UnreferencedFiles.push_back(file.WindowsPath);
    }

    // Entries against headers: one set of the header keys of every candidate file; a
    // name the set cannot hold (it ends in a blank) gets the scan's own header test.
    std::unordered_set<std::string> headerKeys;
    for (const TSurveyedScript& script : scripts)
        headerKeys.insert(script.HeaderKeys.begin(), script.HeaderKeys.end());
    const std::vector<std::string> probes = AuditProbes(installation);
    for (const TListedItem& listed : installation.Items()) {
        const Removal::TItemHeader itemHeader(listed.Item->BlockName());
        bool held = headerKeys.contains(itemHeader.FurnName()) || headerKeys.contains(itemHeader.ServName());
        if (!held && EndsInBlank(listed.Item->BlockName())) {
            const auto probe
                = std::find(probes.begin(), probes.end(), listed.Item->BlockName()) - probes.begin();
            for (const TSurveyedScript& script : scripts)
                held = held || (script.Candidate && script.Holds.at(static_cast<std::size_t>(probe)));
        }
        if (!held)
            report.EntriesWithoutBlock.push_back(listed);
    }
    return report;
}

} // namespace Cli
