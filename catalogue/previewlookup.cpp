#include "previewlookup.h"

#include "direnum.h"
#include "textutil.h"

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

// windowsDir is the Windows path of hostDir, ending with a backslash; it grows as the
// walk descends, so the result needs no second mapping.
bool SearchTree(const std::filesystem::path& hostDir, std::string& windowsDir, std::string_view prefix,
    std::string& result)
{
    Platform::TDirEnumeration enumeration(hostDir, "*.*", false);
    if (!enumeration.IsOpen())
        return false;
    Platform::TSearchRec rec;
    while (enumeration.Next(rec)) {
        if (rec.Directory) {
            // Names with a full stop are never entered: that keeps "alt.2003" copies out.
            if (rec.Name.find('.') != std::string::npos)
                continue;
            const std::size_t oldSize = windowsDir.size();
            windowsDir += rec.Name;
            if (windowsDir.empty() || windowsDir.back() != '\\')
                windowsDir += '\\';
            if (SearchTree(rec.HostPath, windowsDir, prefix, result))
                return true;
            windowsDir.resize(oldSize);
        } else if (MatchesPreviewName(rec.Name, prefix)) {
            result = windowsDir + rec.Name;
            return true;
        }
    }
    return false;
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

std::string FindPreviewFileInHostTree(
    const std::filesystem::path& hostDir, std::string_view windowsDir, std::string_view prefix)
{
    std::string dir(windowsDir);
    std::string result;
    SearchTree(hostDir, dir, prefix, result);
    return result;
}

std::string FindPreviewFile(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view prefix)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return {};
    return FindPreviewFileInHostTree(*hostDir, dir, prefix);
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
