// SPDX-License-Identifier: MIT
// The demo installation: a handful of items with hand-made scripts and pictures that
// cover the cases the removal has to get right (sole and shared blocks, shared textures,
// "serv" headers and block names, copies in dotted folders, files that are no candidates).

#include "hivewriter.h"
#include "picturewriter.h"
#include "prefixbuilder.h"
#include "samplehost.h"
#include "scaledwriter.h"

#include <textutil.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SampleHost {

namespace fs = std::filesystem;

namespace {

// Builds the demo from static tables and records, while writing, what each item owns.
// WriteSampleHost lays out the prefix, collects registry values in a hive object in memory, lets
// either the demo or the scaled writer add items, and writes the hive to disk last. For the demo,
// one pass over a script's blocks counts which assets they share, and a second produces script
// text, pictures, hive values and item records together. FilesRemovedWith and FilesKeptWith then
// derive their lists from those records alone.
constexpr std::string_view kPathName = "C:\\Programme\\Plansmith";
constexpr std::string_view kImport = "C:\\Programme\\Plansmith\\Import";
constexpr std::string_view kAgency = "C:\\Programme\\Plansmith\\Agency";

// Texts below are UTF-8 in this source and become CP1252 where they are used.
std::string Ansi(std::string_view utf8)
{
    // Convert a text only once: a CP1252 umlaut is a single byte that is not valid UTF-8.
    return Platform::Utf8ToCp1252(utf8);
}

// Chooses only the pair of calls that RefLine writes. The kind of the texture follows from its
// name instead: FurnTex with "Glasplatte" refers to glasplatte.bmp, and RoomAddTexMat with
// "Bettwaesche.jpg" to a JPEG.
enum class TMarker { FurnTex, RoomAddTexMat };

// Both names are plain ASCII throughout the table. The asset names made from them do not pass
// through Ansi, so a name with an umlaut would stay UTF-8 there while the script holds CP1252.
struct TRef {
    TMarker Marker;
    const char* Texture; // as written in the script
    const char* Surface;
};

// One block of a script together with its registry value. HeaderName is kept by hand beside
// HeaderLine and must match it; it needs its four-letter prefix, because WriteDemoItems cuts off
// four characters to get the preview name.
struct TBlockSpec {
    TItemKind Kind;
    const char* ValueName;
    const char* DisplayText;
    const char* HeaderLine; // as written
    const char* HeaderName; // as the parser collects it
    std::vector<TRef> Refs;
    const char* EndLine;
    std::vector<const char*> Previews; // below the Agency folder; the first is the one shown
    std::vector<const char*> Before; // lines in front of the header (outside any block)
};

// Blocks are written in the order given here. A script with exactly one block makes that block's
// item a SoleBlock, so adding a second block also changes what a deletion of the first one must
// remove.
struct TScriptSpec {
    const char* FileName;
    std::vector<const char*> Preamble;
    std::vector<TBlockSpec> Blocks;
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Spellings differ on purpose between blocks: "Eiche_Hell.jpg" and "eiche_hell.jpg"
// become one name through CompletedName and therefore count as shared. Each texture and surface
// named here needs an entry in AssetFiles, or WriteDemoItems throws.
const std::vector<TScriptSpec>& Scripts()
{
    using K = TItemKind;
    using M = TMarker;
    static const std::vector<TScriptSpec> scripts = {
        { "Ostrel{Sessel}.uni", { "// Ostrel Katalog – Sessel", "// Plansmith Import 1.0", "" },
            { { K::Furniture, "Sessel01", "Sessel Ä", "function furnSessel01(px, py, pz, rot)",
                "furnsessel01",
                { { M::FurnTex, "Leder_Braun.jpg", "Polster" }, { M::RoomAddTexMat, "Kissen", "Polster" } },
                "furnend();", { "JPG/__FDlg_Sessel01.jpg" }, {} } } },
        { "Ostrel{Moebel}.uni",
            { "// Ostrel Katalog – Möbel", "\t// Tische, Stühle und Anrichten\t(Stand 2003)", "" },
            { { K::Furniture, "Tisch01:2", "Tisch", "function furnTisch01 (px, py, pz, rot)", "furntisch01",
                  { { M::FurnTex, "Eiche_Hell.jpg", "Holz" }, { M::FurnTex, "tischplatte.jpg", "Glas" },
                      { M::RoomAddTexMat, "beine", "holz" } },
                  "furnend();", { "JPG/Vorschau/__FDlg_Tisch01.jpg" }, {} },
                { K::Furniture, "Stuhl02", "Stühle", "FUNCTION furnStuhl02(px, py, pz, rot)", "furnstuhl02",
                    { { M::FurnTex, "eiche_hell.jpg", "holz" }, { M::RoomAddTexMat, "Stoff_Blau", "Stoff" } },
                    "  FurnEnd ( ) ;  // Ende Stuhl", { "JPG/Vorschau/__FDLG_Stuhl02.JPG" },
                    { "", "function hilfsmass(a)", "{", "\treturn a * 2;", "}", "" } },
                // Directly behind the block before it, with no line between.
                { K::Furniture, "Anrichte05", "anrichte", "function furnAnrichte05(px, py, pz, rot)",
                    "furnanrichte05", { { M::FurnTex, "Nussbaum.jpg", "holz" } }, "furnend();",
                    { "BMP/__FDlg_Anrichte05.bmp" }, {} } } },
        { "Ostrel{Bank}.uni", { "// Ostrel Katalog – Service", "" },
            // A block name that begins with "serv": the preview lookup tries "__fdlg_bank" first.
            { { K::Furniture, "servBank", "Bank Öko", "function furnservBank(px, py, pz, rot)",
                "furnservbank", { { M::RoomAddTexMat, "rattan.bmp", "Rattan" } }, "furnend();",
                { "BMP/Vorschau/__FDlg_servBank.bmp" }, {} } } },
        { "Ostrel{Wohnen}.uni", { "// Ostrel Katalog – Wohnen", "" },
            { { K::Furniture, "Couchtisch", "Couchtisch \"Glas\"",
                  "Function\tservCouchtisch (px, py, pz, rot)", "servcouchtisch",
                  { { M::FurnTex, "Glasplatte", "Klarglas" }, { M::FurnTex, "Eiche_Dunkel.jpg", "Laminat" } },
                  "furnend();", { "JPG/__FDlg_Couchtisch.jpg" }, {} },
                { K::Furniture, "Bett", "Bett 140 € ß", "function furnBett(px, py, pz, rot)", "furnbett",
                    { { M::RoomAddTexMat, "Bettwaesche.jpg", "Bezug" },
                        { M::FurnTex, "eiche_dunkel.jpg", "laminat" } },
                    "furnend(); // Bett", { "JPG/__FDlg_Bett.jpg", "BMP/__FDlg_Bett.bmp" }, { "" } } } },
        { "Ostrel{Deko}.uni", { "// Ostrel Katalog – Gegenstände", "" },
            { { K::Gadget, "Vase01", "Vase Übergröße", "function furnVase01(px, py, pz)", "furnvase01",
                  { { M::FurnTex, "Keramik.jpg", "Keramik" } }, "furnend();",
                  { "JPG/Deko/__FDlg_Vase01.jpg" }, {} },
                { K::Gadget, "Lampe:1", "Lampe", "function furnLampe(px, py, pz)", "furnlampe",
                    { { M::FurnTex, "keramik.jpg", "keramik" }, { M::RoomAddTexMat, "Messing", "Metall" },
                        { M::RoomAddTexMat, "Schirm.bmp", "Schirmstoff" } },
                    "furnend();", { "JPG/Deko/__FDlg_Lampe.jpg" }, { "" } },
                { K::Gadget, "Stühle03", "Kinderstühle", "function furnStühle03(px, py, pz)", "furnstühle03",
                    { { M::FurnTex, "Kiefer.jpg", "Kiefer" } }, "furnend();",
                    { "JPG/Deko/__FDlg_Stühle03.jpg" }, { "" } } } },
        { "Ostrel{Uhr}.uni", { "// Ostrel Katalog – Uhren", "" },
            { { K::Gadget, "Uhr", "Uhr \\ Wand", "function furnUhr(px, py, pz)", "furnuhr",
                { { M::FurnTex, "Zifferblatt.jpg", "Uhrwerk" } }, "furnend();", { "BMP/__FDlg_Uhr.bmp" },
                {} } } },
    };
    return scripts;
}

// Where each texture and surface name (as the removal lists hold it) lies below the
// Agency folder. Names are unique across script files: what one script shares, no
// other script file names.
const std::map<std::string, std::vector<const char*>>& AssetFiles()
{
    // The keys must have the exact form that CompletedName returns: lower case, no spaces, with an
    // extension. The paths keep their own letter case, so the name on disk may differ from both
    // the key and the script. A name may have several files, as tischplatte.jpg has, and each
    // becomes an asset of its own.
    static const std::map<std::string, std::vector<const char*>> files = {
        { "leder_braun.jpg", { "JPG/Stoffe/Leder_Braun.JPG" } },
        { "eiche_hell.jpg", { "JPG/Holz/Eiche_Hell.jpg" } },
        { "tischplatte.jpg", { "JPG/Holz/tischplatte.jpg", "JPG/Reserve/TISCHPLATTE.jpg" } },
        { "nussbaum.jpg", { "JPG/Holz/Dunkel/Nussbaum.jpg" } },
        { "eiche_dunkel.jpg", { "JPG/Holz/eiche_dunkel.jpg" } },
        { "bettwaesche.jpg", { "JPG/Stoffe/Bettwaesche.jpg" } },
        { "keramik.jpg", { "JPG/Deko/keramik.jpg" } },
        { "kiefer.jpg", { "JPG/Holz/Kiefer.jpg" } },
        { "zifferblatt.jpg", { "JPG/zifferblatt.jpg" } },
        { "kissen.bmp", { "BMP/Kissen.bmp" } },
        { "beine.bmp", { "BMP/Metall/beine.bmp" } },
        { "stoff_blau.bmp", { "BMP/Stoffe/stoff_blau.bmp" } },
        { "rattan.bmp", { "BMP/rattan.bmp" } },
        { "glasplatte.bmp", { "BMP/glasplatte.bmp" } },
        { "messing.bmp", { "BMP/Metall/Messing.bmp" } },
        { "schirm.bmp", { "BMP/schirm.bmp" } },
        { "polster.srf", { "Srf/Polster.srf" } },
        { "holz.srf", { "Srf/holz.srf" } },
        { "glas.srf", { "Srf/glas.srf" } },
        { "stoff.srf", { "Srf/stoff.srf" } },
        { "rattan.srf", { "Srf/rattan.srf" } },
        { "klarglas.srf", { "Srf/klarglas.srf" } },
        { "laminat.srf", { "Srf/laminat.srf" } },
        { "bezug.srf", { "Srf/bezug.srf" } },
        { "keramik.srf", { "Srf/keramik.srf" } },
        { "metall.srf", { "Srf/metall.srf" } },
        { "schirmstoff.srf", { "Srf/schirmstoff.srf" } },
        { "kiefer.srf", { "Srf/kiefer.srf" } },
        { "uhrwerk.srf", { "Srf/uhrwerk.srf" } },
    };
    return files;
}

// Copies that a deletion must never reach: in folders with a full stop, and below
// Srf\ (which is not searched).
const std::vector<const char*>& AgencyDecoys()
{
    // Each file name here repeats one that a single demo block owns: tischplatte, beine and glas
    // belong to Tisch01, the preview to Sessel01. A deletion of those items that searches too far
    // would therefore hit these files.
    static const std::vector<const char*> decoys = {
        "JPG/alt.2003/tischplatte.jpg",
        "JPG/alt.2003/__FDlg_Sessel01.jpg",
        "BMP/alt.2003/beine.bmp",
        "Srf/alt/glas.srf",
    };
    return decoys;
}

// Gives one script line, still in UTF-8 and without a line end. FurnTex with "Leder_Braun.jpg" and
// "Polster" becomes a tab and furnsetmat(__furntex("Leder_Braun.jpg"),"Polster",0,0); with the
// texture spelled as in the table.
std::string RefLine(const TRef& ref)
{
    const std::string call = ref.Marker == TMarker::FurnTex ? "__furntex(\"" : "roomaddtexmat(\"";
    const std::string outer = ref.Marker == TMarker::FurnTex ? "furnsetmat(" : "roomsetmat(";
    return std::string("\t") + outer + call + ref.Texture + "\"),\"" + ref.Surface + "\",0,0);";
}

// The last line gets its CR LF too, and an empty string becomes a blank line. The lines must
// already be CP1252, since they are joined as bytes.
std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

// Brings a name from a script into the form used for comparing and for looking up files: "Kissen"
// becomes "kissen.bmp", "Polster" as a surface "polster.srf", and "Eiche_Hell.jpg" only changes
// case. An extension counts wherever it occurs in the name. The two texture kinds are treated
// alike, so a caller may pass either before it knows which one applies. It stands outside the
// unnamed namespaces, so other source files can link to it.
std::string CompletedName(std::string_view written, TAssetKind kind)
{
    std::string name;
    for (const char c : Platform::LowerAscii(written))
        if (c != ' ')
            name += c;
    if (kind == TAssetKind::Surface) {
        if (!Platform::Contains(name, ".srf"))
            name += ".srf";
    } else if (!Platform::Contains(name, ".jpg") && !Platform::Contains(name, ".bmp")) {
        name += ".bmp";
    }
    return name;
}

namespace {

// Needs a name that has been through CompletedName: a bare "Kissen.JPG" would not match the
// lower-case ".jpg" and would count as a BMP.
TAssetKind TextureKind(const std::string& completed)
{
    return Platform::Contains(completed, ".jpg") ? TAssetKind::JpegTexture : TAssetKind::BmpTexture;
}

std::string EncodePicture(std::string_view relative, int width, int height, TColour colour)
{
    const std::string lower = Platform::LowerAscii(relative);
    // Only a name that ends in ".bmp" gives a BMP; anything else becomes a JPEG. The Contains test
    // is needed as well: for a three-character name without the extension, rfind gives npos and
    // size() - 4 wraps round to the same value.
    return Platform::Contains(lower, ".bmp") && lower.rfind(".bmp") == lower.size() - 4
        ? EncodeBmp(width, height, colour)
        : EncodeJpeg(width, height, colour);
}

// Writes scripts, assets, previews and decoys, and adds the hive values. The folders of host must
// be set and the import folder must exist, because the scripts go through WriteAt, which creates
// no parents.
void WriteDemoItems(TPrefixBuilder& builder, THiveWriter& hive, TSampleHost& host)
{
    const std::map<std::string, std::vector<const char*>>& assetFiles = AssetFiles();
    // Paths already on disk, over all scripts. An asset that two blocks share comes up twice, and
    // the builder refuses to create a file that exists.
    std::set<std::string> written;
    int colourIndex = 0;

    auto writeAsset = [&](const std::string& relative, int width, int height) {
        if (!written.insert(relative).second)
            return;
        // Surface files hold their own path, so no two have the same bytes. They use up no colour;
        // only pictures advance colourIndex.
        const std::string bytes = Platform::Contains(relative, "Srf/")
            ? "SRF1 " + relative + "\n"
            : EncodePicture(relative, width, height, ItemColour(colourIndex++));
        builder.Write(host.AgencyDir, relative, bytes);
    };

    // Collected apart because host.Items promises furniture before gadgets, whatever the order of
    // the scripts.
    std::vector<TSampleItem> furniture;
    std::vector<TSampleItem> gadgets;
    int previewColour = 0;
    for (const TScriptSpec& script : Scripts()) {
        const fs::path scriptPath = host.ImportDir / script.FileName;
        std::vector<std::string> lines;
        for (const char* line : script.Preamble)
            lines.push_back(Ansi(line));

        // A name is shared when two blocks of this script name it.
        std::map<std::string, int> users;
        // Counts blocks, not references, which is why the names go through a set first. Tisch01
        // names the surface holz twice but adds one; with Stuhl02 and Anrichte05 holz.srf reaches
        // 3 and is shared, while glas.srf stays at 1. The count must be complete before the next
        // loop, as the first block already needs it.
        for (const TBlockSpec& block : script.Blocks) {
            std::set<std::string> names;
            for (const TRef& ref : block.Refs) {
                names.insert(CompletedName(ref.Texture, TAssetKind::JpegTexture));
                names.insert(CompletedName(ref.Surface, TAssetKind::Surface));
            }
            for (const std::string& name : names)
                ++users[name];
        }

        for (const TBlockSpec& block : script.Blocks) {
            for (const char* line : block.Before)
                lines.push_back(Ansi(line));
            lines.push_back(Ansi(block.HeaderLine));
            lines.push_back("{");
            lines.push_back("\tfurnbox(0, 0, 0, 100, 60, 80);");
            for (const TRef& ref : block.Refs)
                lines.push_back(Ansi(RefLine(ref)));
            lines.push_back(Ansi(block.EndLine));

            TSampleItem item;
            item.Kind = block.Kind;
            item.ValueName = Ansi(block.ValueName);
            // "Tisch01:2" gives "Tisch01". Without a colon find returns npos, and substr then
            // takes the whole name.
            item.BlockName = item.ValueName.substr(0, item.ValueName.find(':'));
            item.DisplayText = Ansi(block.DisplayText);
            item.HeaderName = Ansi(block.HeaderName);
            item.ScriptFile = scriptPath;
            item.SoleBlock = script.Blocks.size() == 1;

            std::set<std::string> listed;
            // Lists a name once per block, however often the block refers to it, while writeAsset
            // makes sure its files are written once overall. A block that shares an asset written
            // earlier still gets its own entry for it.
            auto addAsset = [&](const std::string& name, TAssetKind kind) {
                if (!listed.insert(name).second)
                    return;
                const auto files = assetFiles.find(name);
                if (files == assetFiles.end())
                    throw std::logic_error("sample asset without a file: " + name);
                for (const char* relative : files->second) {
                    writeAsset(relative, 64, 64);
                    // The flag belongs to the name, so all files of one name are shared or none
                    // is.
                    item.Assets.push_back({ kind, name, host.AgencyDir / relative, users[name] > 1 });
                }
            };
            for (const TRef& ref : block.Refs) {
                const std::string texture = CompletedName(ref.Texture, TAssetKind::JpegTexture);
                addAsset(texture, TextureKind(texture));
                addAsset(CompletedName(ref.Surface, TAssetKind::Surface), TAssetKind::Surface);
            }

            // Drops "furn" or "serv": "servcouchtisch" gives "__fdlg_couchtisch", while
            // "furnservbank" keeps its second prefix and gives "__fdlg_servbank".
            const std::string previewBase = "__fdlg_" + item.HeaderName.substr(4);
            for (const char* relative : block.Previews) {
                // The relative path stays UTF-8, as names lie on disk, unlike the script text. All
                // previews of a block get the same colour, so the two pictures of Bett differ in
                // format and not in hue.
                builder.Write(
                    host.AgencyDir, relative, EncodePicture(relative, 200, 150, ItemColour(previewColour)));
                written.insert(relative);
                item.Assets.push_back({ TAssetKind::Preview, previewBase, host.AgencyDir / relative, false });
            }
            ++previewColour;
            if (!block.Previews.empty())
                item.PreviewFile = host.AgencyDir / block.Previews.front();

            const std::string_view key = block.Kind == TItemKind::Furniture ? kFurnitureKey : kGadgetKey;
            // Must come before the next line, which moves item away.
            hive.SetString(key, item.ValueName, item.DisplayText);
            (block.Kind == TItemKind::Furniture ? furniture : gadgets).push_back(std::move(item));
        }
        // Written only now, when the lines of all its blocks are together.
        builder.WriteAt(scriptPath, JoinCrLf(lines));
    }
    host.Items = std::move(furniture);
    host.Items.insert(host.Items.end(), gadgets.begin(), gadgets.end());

    for (const char* relative : AgencyDecoys()) {
        const std::string bytes = Platform::Contains(relative, "Srf/")
            ? std::string("SRF1 decoy\n")
            : EncodePicture(relative, 64, 64, { 128, 128, 128 });
        host.Untouchable.push_back(builder.Write(host.AgencyDir, relative, bytes));
    }

    // Files of the import folder that are no candidates: no "{" in the name, a
    // directory with a candidate's name, another extension.
    const std::string sesselCopy = JoinCrLf({ "// Sicherung", Ansi("function furnSessel01(px, py, pz, rot)"),
        "{", Ansi(RefLine({ TMarker::FurnTex, "Leder_Braun.jpg", "Polster" })), "furnend();" });
    // All three files hold a complete block with the header of Sessel01, so a search that wrongly
    // opened one of them would find a match. For the second, Write creates the folder "x{y}.uni"
    // as the parent.
    host.Untouchable.push_back(builder.Write(host.ImportDir, "Ostrel.uni", sesselCopy));
    host.Untouchable.push_back(builder.Write(host.ImportDir, "x{y}.uni/inner.uni", sesselCopy));
    host.Untouchable.push_back(builder.Write(host.ImportDir, "Ostrel{Info}.txt", sesselCopy));

    // A number among the item strings. It has no entry in host.Items, so code that lists furniture
    // has to pass over it to agree with that list.
    hive.SetDword(kFurnitureKey, "Zahl", 42);
}

// Adds values that belong to no item, in several registry types: plain and expandable strings, a
// number and binary data. One string holds quotes, backslashes and an umlaut, which need escapes
// in the saved file, and the last key has no values at all.
void WriteUnrelatedKeys(THiveWriter& hive)
{
    hive.SetString("Control Panel\\Desktop", "FontSmoothing", "2");
    hive.SetBinary("Control Panel\\Desktop", "UserPreferencesMask",
        { 0x9e, 0x1e, 0x07, 0x80, 0x12, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10 });
    hive.SetString("Environment", "TEMP", "%USERPROFILE%\\Temp", THiveWriter::RegExpandSz);
    hive.SetString("Software\\Wine\\DllOverrides", "*d3d9", "native,builtin");
    hive.SetString("Software\\Wine\\Explorer", "Desktop", "Default");
    hive.SetDword("Software\\vinta\\Plansmith\\1.0\\Settings", "Language", 1031);
    hive.SetString("Software\\vinta\\Plansmith\\1.0\\Settings", "LastProject",
        Ansi("C:\\Programme\\Plansmith\\Projekte\\Wohnung \"Süd\".pln"));
    hive.AddKey("Software\\vinta\\Plansmith\\1.0\\Empty");
}

} // namespace

// The builder comes first, since it rejects a folder that is in use and makes the root absolute;
// the other paths follow from it. Nothing is rolled back when a later step throws, so files
// written until then remain and the same folder is refused on the next run.
TSampleHost WriteSampleHost(const fs::path& folder, const TSampleOptions& options)
{
    TPrefixBuilder builder(folder);
    TSampleHost host;
    host.Root = builder.Root();
    host.UserHive = host.Root / "user.reg";
    host.DriveC = builder.DriveC();
    host.PathNameValue = std::string(kPathName);
    host.ImportValue = std::string(kImport);
    host.AgencyValue = std::string(kAgency);
    host.ImportDir = builder.HostPathOf(kImport);
    host.AgencyDir = builder.HostPathOf(kAgency);
    // The "." stands for the import folder itself.
    builder.MakeDirectory(host.ImportDir, ".");
    for (const char* tree : { "JPG", "BMP", "Srf" })
        builder.MakeDirectory(host.AgencyDir, tree);
    // Without an installation only the Directories values are left out of the hive. The folders,
    // the items and the path fields of host are the same.
    host.HasInstallation = options.WithInstallation;

    THiveWriter hive;
    if (options.WithInstallation) {
        hive.SetString(kDirectoriesKey, "PathName", host.PathNameValue);
        hive.SetString(kDirectoriesKey, "ImportUNI", host.ImportValue);
        hive.SetString(kDirectoriesKey, "Agency", host.AgencyValue);
    }
    WriteUnrelatedKeys(hive);
    if (options.Scaled())
        WriteScaledItems(builder, hive, host, options);
    else
        WriteDemoItems(builder, hive, host);

    // The hive lives in memory until here, so this has to follow the last Set call. The file count
    // is read afterwards and thus includes user.reg.
    builder.WriteAt(host.UserHive, hive.Text());
    host.FileCount = builder.FileCount();
    return host;
}

// Compares bytes, so letter case counts and a name such as "Stühle03" must be given in CP1252. The
// result refers into host.Items and is valid only while host exists and its list is unchanged; do
// not pass a temporary host.
const TSampleItem& FindItem(const TSampleHost& host, std::string_view valueName)
{
    for (const TSampleItem& item : host.Items)
        if (item.ValueName == valueName)
            return item;
    throw std::out_of_range("no sample item " + std::string(valueName));
}

// Together with FilesKeptWith this splits the item's assets and its script so that each entry
// falls into exactly one list. For "Tisch01:2" it gives both tischplatte files, glas.srf,
// beine.bmp and the preview. For Sessel01, the sole block of its script, the script file is added.
std::vector<fs::path> FilesRemovedWith(const TSampleItem& item)
{
    std::vector<fs::path> files;
    for (const TAssetFile& asset : item.Assets)
        if (!asset.Shared)
            files.push_back(asset.HostPath);
    if (item.SoleBlock)
        files.push_back(item.ScriptFile);
    return files;
}

std::vector<fs::path> FilesKeptWith(const TSampleItem& item)
{
    std::vector<fs::path> files;
    for (const TAssetFile& asset : item.Assets)
        if (asset.Shared)
            files.push_back(asset.HostPath);
    if (!item.SoleBlock)
        files.push_back(item.ScriptFile);
    return files;
}

} // namespace SampleHost
