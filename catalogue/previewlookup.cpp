// SPDX-License-Identifier: MIT
#include "previewlookup.h"

#include "textutil.h"
#include "treewalk.h"

#include <cstddef>

namespace Catalogue {

namespace {

bool HasPictureExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = fileName.substr(dot);
    return Platform::EqualsIgnoreAsciiCase(extension, ".jpg")
        || Platform::EqualsIgnoreAsciiCase(extension, ".bmp");
}

} // namespace

std::string PreviewPrefix(std::string_view blockName)
{
    return Platform::LowerAscii(std::string("__FDlg_") + std::string(blockName));
}

bool MatchesPreviewName(std::string_view fileName, std::string_view prefix)
{
    if (fileName.size() <= prefix.size() || fileName[prefix.size()] != '.')
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Platform::LowerAscii(fileName[i]) != prefix[i])
            return false;
    }
    return HasPictureExtension(fileName);
}

std::string FindPreviewFile(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view prefix)
{
    // Opened without following links below the drive's root, like the trees deletions walk.
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(dir);
    if (!folder.Fd.IsOpen())
        return {};
    std::string result;
    Platform::WalkTree(std::move(folder.Fd), folder.HostPath.string(), [&](const Platform::TTreeFile& file) {
        if (!MatchesPreviewName(file.Name, prefix))
            return Platform::TWalkStep::Continue;
        result.assign(dir).append(file.WindowsSubdir).append(file.Name);
        return Platform::TWalkStep::Stop;
    });
    return result;
}

const std::string& LookupPreview(
    const Platform::TFileSystem& fileSystem, std::string_view agencyDir, TMoebelItem& item, bool servRule)
{
    const std::string jpgDir = std::string(agencyDir) + "JPG\\";
    const std::string bmpDir = std::string(agencyDir) + "BMP\\";
    auto searchBoth = [&](const std::string& prefix) {
        std::string found = FindPreviewFile(fileSystem, jpgDir, prefix);
        if (found.empty())
            found = FindPreviewFile(fileSystem, bmpDir, prefix);
        return found;
    };

    // Service items usually share the furniture's preview, so it is looked for first and
    // replaces whatever an earlier selection found.
    if (servRule && Platform::StartsWith(Platform::LowerAscii(item.BlockName), "serv"))
        item.PreviewFile = searchBoth(PreviewPrefix(std::string_view(item.BlockName).substr(4)));
    if (item.PreviewFile.empty())
        item.PreviewFile = searchBoth(PreviewPrefix(item.BlockName));
    return item.PreviewFile;
}

} // namespace Catalogue
