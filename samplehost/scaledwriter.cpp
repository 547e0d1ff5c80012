// SPDX-License-Identifier: MIT
#include "scaledwriter.h"

#include "picturewriter.h"

#include <textutil.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace SampleHost {

namespace fs = std::filesystem;

namespace {

// Fills a prefix with a numbered catalogue of the size the options ask for. For each script file
// WriteScaledItems writes the shared assets, then adds one block per item to the script text and
// records the same names in the hive and in host.Items, while two TFolderRing objects spread the
// pictures over folders. Fillers come last, because their number depends on the Agency files
// already written. The caller must have set host.AgencyDir and host.ImportDir.
std::string Numbered(const char* format, int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// The Agency folders of one picture tree: the tree itself when no folders are asked
// for, otherwise count folders two levels down (<tree>/g00/d0000).
class TFolderRing final {
public:
    TFolderRing(const std::string& tree, int count, int firstIndex, bool dotted)
    {
        if (count <= 0) {
            folders_.push_back(tree + "/");
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int n = firstIndex + i;
            // With dotted set, n = 400 in JPG gives JPG/g04/d0400.alt/ and n = 401 gives
            // JPG/g04/d0401/. n = 0 counts as a multiple too.
            const char* format = dotted && n % 400 == 0 ? "/d%04d.alt/" : "/d%04d/";
            folders_.push_back(tree + Numbered("/g%02d", n / 100) + Numbered(format, n));
        }
    }
    // Hands the folders out in turn: three folders give 0, 1, 2, 0. The constructor leaves at
    // least one entry, which the modulo needs.
    const std::string& Next() { return folders_[next_++ % folders_.size()]; }
    const std::vector<std::string>& All() const { return folders_; }

private:
    std::vector<std::string> folders_;
    std::size_t next_ = 0;
};

} // namespace

void WriteScaledItems(
    TPrefixBuilder& builder, THiveWriter& hive, TSampleHost& host, const TSampleOptions& options)
{
    const int furniture = std::max(0, options.ScaleFurniture);
    const int gadgets = std::max(0, options.ScaleGadgets);
    const int total = furniture + gadgets;
    const int perScript = std::max(1, options.ScaleBlocksPerScript);
    const int folders = std::max(0, options.ScaleFolders);

    const std::string jpeg = EncodeJpeg(32, 24, ItemColour(0), 75);
    const std::string bmp = EncodeBmp(8, 8, ItemColour(1));
    // JPG takes the odd folder and BMP continues the numbering: 5 folders give d0000 to d0002 in
    // JPG, d0003 and d0004 in BMP. With 1 folder, BMP files lie in BMP/ itself.
    TFolderRing jpgFolders("JPG", (folders + 1) / 2, 0, options.DottedFolders);
    TFolderRing bmpFolders("BMP", folders / 2, (folders + 1) / 2, options.DottedFolders);
    // Made up front so that a folder exists even when no file lands in it.
    for (const auto* ring : { &jpgFolders, &bmpFolders })
        for (const std::string& folder : ring->All())
            builder.MakeDirectory(host.AgencyDir, folder);

    std::size_t agencyFiles = 0;
    // Counts the files below the Agency directory for the filler loop; scripts are written without
    // it and do not count.
    auto write = [&](const std::string& relative, const std::string& bytes) {
        ++agencyFiles;
        return builder.Write(host.AgencyDir, relative, bytes);
    };

    host.Items.reserve(static_cast<std::size_t>(total));
    for (int scriptStart = 0; scriptStart < total; scriptStart += perScript) {
        const int scriptNo = scriptStart / perScript;
        // 45 items at 20 a script give 20, 20 and 5 blocks. With 30 furniture entries the second
        // script holds both kinds.
        const int blocks = std::min(perScript, total - scriptStart);
        const fs::path scriptPath = host.ImportDir / Numbered("Ostrel{Teil%04d}.uni", scriptNo);
        const std::string sharedTexture = Numbered("gemeinsam%04d.jpg", scriptNo);
        const std::string sharedSurface = Numbered("holz%04d", scriptNo);
        // A script with a single block has nobody to share with, so its common assets are marked
        // as the item's own and go with it on deletion.
        const bool shared = blocks > 1;
        const fs::path sharedTexturePath = host.AgencyDir / jpgFolders.Next() / sharedTexture;
        write(fs::relative(sharedTexturePath, host.AgencyDir).string(), jpeg);
        const fs::path sharedSurfacePath = write("Srf/" + sharedSurface + ".srf", "SRF1\n");

        std::string text = Numbered("// Ostrel Katalog, Teil %d\r\n\r\n", scriptNo);
        for (int b = 0; b < blocks; ++b) {
            const int n = scriptStart + b;
            const bool isFurniture = n < furniture;
            TSampleItem item;
            item.Kind = isFurniture ? TItemKind::Furniture : TItemKind::Gadget;
            // Gadget numbers restart at 0, while textures and surfaces use n, so those file names
            // stay distinct across both kinds.
            item.BlockName = isFurniture ? Numbered("Item%05d", n) : Numbered("Deko%05d", n - furniture);
            item.ValueName = item.BlockName;
            item.DisplayText = Platform::Utf8ToCp1252(
                isFurniture ? Numbered("Möbel %05d", n) : Numbered("Gegenstand %05d", n - furniture));
            // Gadgets get the furn prefix too, matching the function line written below.
            item.HeaderName = "furn" + Platform::LowerAscii(item.BlockName);
            item.ScriptFile = scriptPath;
            item.SoleBlock = !shared;

            // Even items have a JPEG texture of their own, odd ones a BMP texture.
            const bool ownJpeg = n % 2 == 0;
            const std::string ownTexture = Numbered(ownJpeg ? "tex%05d.jpg" : "tex%05d", n);
            const std::string ownSurface = Numbered("srf%05d", n);
            text += "function furn" + item.BlockName + "(px, py, pz, rot)\r\n{\r\n";
            text += "\tfurnsetmat(__furntex(\"" + sharedTexture + "\"),\"" + sharedSurface + "\",0,0);\r\n";
            text += "\troomsetmat(roomaddtexmat(\"" + ownTexture + "\"),\"" + ownSurface + "\",1);\r\n";
            text += "furnend();\r\n\r\n";

            // The file and its Assets entry both use the completed name, so they agree even where
            // the script's name has no extension.
            const std::string ownName = CompletedName(ownTexture, TAssetKind::JpegTexture);
            const fs::path ownPath = ownJpeg ? write(jpgFolders.Next() + ownName, jpeg)
                                             : write(bmpFolders.Next() + ownName, bmp);
            const std::string previewName = "__FDlg_" + item.BlockName + ".jpg";
            const fs::path previewPath = write(jpgFolders.Next() + previewName, jpeg);
            const fs::path ownSurfacePath = write("Srf/" + ownSurface + ".srf", "SRF1\n");

            // The preview is listed in lower case without an extension, while its file keeps the
            // capitals and .jpg.
            item.Assets = {
                { TAssetKind::JpegTexture, sharedTexture, sharedTexturePath, shared },
                { TAssetKind::Surface, sharedSurface + ".srf", sharedSurfacePath, shared },
                { ownJpeg ? TAssetKind::JpegTexture : TAssetKind::BmpTexture, ownName, ownPath, false },
                { TAssetKind::Surface, ownSurface + ".srf", ownSurfacePath, false },
                { TAssetKind::Preview, "__fdlg_" + Platform::LowerAscii(item.BlockName), previewPath, false },
            };
            item.PreviewFile = previewPath;
            // Has to come before the move below, which can leave the item's strings empty.
            hive.SetString(isFurniture ? kFurnitureKey : kGadgetKey, item.ValueName, item.DisplayText);
            host.Items.push_back(std::move(item));
        }
        builder.WriteAt(scriptPath, text);
    }

    // Fill the tree up to the asked number of files with small pictures nobody names.
    for (int k = 0; agencyFiles < static_cast<std::size_t>(std::max(0, options.ScaleFiles)); ++k) {
        if (k % 2 == 0)
            write(jpgFolders.Next() + Numbered("fuell%06d.jpg", k), jpeg);
        else
            write(bmpFolders.Next() + Numbered("fuell%06d.bmp", k), bmp);
    }
}

} // namespace SampleHost
