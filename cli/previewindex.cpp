// SPDX-License-Identifier: MIT
#include "previewindex.h"

#include "previewlookup.h"

#include "textutil.h"
#include "treewalk.h"

namespace Cli {

namespace {

constexpr std::string_view kPreviewStart = "__fdlg_";

// Each prefix the name is a preview name for: the name up to each of its full stops.
template <typename Visit> void ForEachPrefix(std::string_view fileName, Visit visit)
{
    const std::string lower = Platform::LowerAscii(fileName);
    if (!Platform::StartsWith(lower, kPreviewStart))
        return;
    for (std::size_t dot = lower.find('.'); dot != std::string::npos; dot = lower.find('.', dot + 1)) {
        const std::string_view prefix = std::string_view(lower).substr(0, dot);
        if (Catalogue::MatchesPreviewName(fileName, prefix))
            visit(prefix);
    }
}

void IndexTree(const Platform::TFileSystem& fileSystem, const std::string& dir,
    std::unordered_map<std::string, std::vector<std::string>>& index)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    Platform::WalkTree(*hostDir, [&](const Platform::TTreeFile& file) {
        ForEachPrefix(file.Name, [&](std::string_view prefix) {
            index[std::string(prefix)].push_back(
                dir + std::string(file.WindowsSubdir) + std::string(file.Name));
        });
        return Platform::TWalkStep::Continue;
    });
}

} // namespace

TPreviewIndex::TPreviewIndex(const Platform::TFileSystem& fileSystem, std::string_view agencyDir)
{
    if (agencyDir.empty())
        return;
    IndexTree(fileSystem, std::string(agencyDir) + "JPG\\", jpg_);
    IndexTree(fileSystem, std::string(agencyDir) + "BMP\\", bmp_);
}

std::vector<std::string> TPreviewIndex::FilesFor(std::string_view prefix) const
{
    std::vector<std::string> files;
    for (const auto* index : { &jpg_, &bmp_ }) {
        const auto found = index->find(std::string(prefix));
        if (found != index->end())
            files.insert(files.end(), found->second.begin(), found->second.end());
    }
    return files;
}

std::vector<std::string> TPreviewIndex::PrefixesOf(const TListedItem& item)
{
    // Furniture whose block name starts with "serv" is first looked for without those
    // letters, as the window's furniture tab does.
    std::vector<std::string> prefixes;
    const std::string& blockName = item.Item->BlockName;
    if (item.Kind == TKind::Furniture && Platform::StartsWith(Platform::LowerAscii(blockName), "serv"))
        prefixes.push_back(Catalogue::PreviewPrefix(std::string_view(blockName).substr(4)));
    prefixes.push_back(Catalogue::PreviewPrefix(blockName));
    return prefixes;
}

std::string TPreviewIndex::PreviewOf(const TListedItem& item) const
{
    for (const std::string& prefix : PrefixesOf(item)) {
        const std::vector<std::string> files = FilesFor(prefix);
        if (!files.empty())
            return files.front();
    }
    return {};
}

std::vector<std::string> TPreviewIndex::PrefixesOfFile(std::string_view fileName)
{
    std::vector<std::string> prefixes;
    ForEachPrefix(fileName, [&](std::string_view prefix) { prefixes.emplace_back(prefix); });
    return prefixes;
}

} // namespace Cli
