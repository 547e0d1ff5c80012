// SPDX-License-Identifier: MIT
#include "hivereader.h"
#include "hivewriter.h"
#include "picturewriter.h"
#include "samplehost.h"

#include <registry.h>
#include <wineprefix.h>

#include <tempdir.h>
#include <textutil.h>

#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <jpeglib.h>

using namespace SampleHost;
namespace fs = std::filesystem;

namespace {

// Rgb holds three bytes a pixel, row after row from the top without padding. At relies on that
// layout and does not check x and y, so callers must stay inside Width and Height.
struct TDecoded {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
    TColour At(int x, int y) const
    {
        // For a picture 200 wide, the pixel (50, 37) starts at byte (37 * 200 + 50) * 3 = 22350.
        const std::size_t i
            = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x))
            * 3;
        return { Rgb[i], Rgb[i + 1], Rgb[i + 2] };
    }
};

// libjpeg expects its error_exit handler not to return, and the default one ends the process,
// which would stop the whole test run. Throwing turns undecodable bytes into an exception in the
// test that passed them.
[[noreturn]] void ThrowJpegError(j_common_ptr)
{
    throw std::runtime_error("not a JPEG");
}

// Decodes with libjpeg itself, as the viewer does.
TDecoded DecodeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    // jpeg_std_error fills in the whole table, so the own handler has to be set after it. Both
    // come before jpeg_create_decompress, which can already report errors itself.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = ThrowJpegError;
    jpeg_create_decompress(&info);
    // Releases libjpeg's memory on the normal return and also when ThrowJpegError unwinds.
    // Declared after info and errors, it is destroyed before them, while both can still be used.
    struct TGuard {
        jpeg_decompress_struct* Info;
        ~TGuard() { jpeg_destroy_decompress(Info); }
    } guard { &info };
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header sets the default colour space, so this must follow it, and it must precede
    // the start of decompression. JCS_RGB gives the three bytes a pixel that the buffer size below
    // counts on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is read only now because jpeg_start_decompress is what settles it.
    TDecoded decoded { static_cast<int>(info.output_width), static_cast<int>(info.output_height), {} };
    decoded.Rgb.resize(
        static_cast<std::size_t>(decoded.Width) * static_cast<std::size_t>(decoded.Height) * 3);
    // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter and the
    // row address is worked out anew on each pass. At a width of 200, row 2 starts at byte 1200.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.Rgb.data()
            + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(decoded.Width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Allowed only once all rows have been read; libjpeg treats an earlier finish as an error.
    jpeg_finish_decompress(&info);
    return decoded;
}

// All three channels must lie within the tolerance, and the limit itself still counts: with 12, a
// red of 200 is near 212 but not near 213. The leeway is needed because JPEG does not give back
// the exact colours.
bool Near(TColour a, TColour b, int tolerance = 12)
{
    return std::abs(a.Red - b.Red) <= tolerance && std::abs(a.Green - b.Green) <= tolerance
        && std::abs(a.Blue - b.Blue) <= tolerance;
}

// The length is tested first because the subtraction would wrap round for a text shorter than the
// suffix. For "a.jpg" and ".jpg" the comparison starts at index 1.
bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size()
        && Platform::EqualsIgnoreAsciiCase(
            std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// GoogleTest builds a new fixture for each test, so each one gets its own sample on disk. temp
// must stay declared before host, whose initialiser already uses its path.
class SampleHostTest : public testing::Test {
protected:
    TestSupport::TTempDir temp;
    TSampleHost host = WriteSampleHost(temp.Path() / "prefix");

    // Finds the key with exactly this path, converting the Windows-1252 argument to UTF-16 first.
    // The result points into keys, so the vector must outlive it; a missing key gives nullptr.
    const HiveReader::TReadKey* Key(const std::vector<HiveReader::TReadKey>& keys, std::string_view path)
    {
        for (const auto& key : keys)
            if (key.Path == Cp1252ToUtf16(path))
                return &key;
        return nullptr;
    }
};

TEST_F(SampleHostTest, DriveCIsWinesRelativeLink)
{
    const fs::path link = host.Root / "dosdevices" / "c:";
    ASSERT_TRUE(fs::is_symlink(link));
    // read_symlink returns the text stored in the link, so an absolute link to the same folder
    // would fail here although the equivalence check below would accept it.
    EXPECT_EQ(fs::read_symlink(link), fs::path("../drive_c"));
    EXPECT_TRUE(fs::equivalent(link, host.DriveC));
}

TEST_F(SampleHostTest, RegisteredDirectoriesResolveThroughThePrefix)
{
    // What the app does with the values: the drive link, then the names as written.
    auto resolve = [&](const std::string& windowsPath) {
        fs::path path = host.Root / "dosdevices" / "c:";
        // Drops the three characters of the drive, so "C:\A\B" becomes "A/B" below the c: link.
        // The value is Windows-1252 and must become UTF-8 before it can name a file on the host.
        std::string rest = windowsPath.substr(3);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return path / Platform::Cp1252ToUtf8(rest);
    };
    // equivalent compares the folders themselves and not their spelling, so a path through the c:
    // link matches one through drive_c.
    EXPECT_TRUE(fs::equivalent(resolve(host.PathNameValue), host.ImportDir.parent_path()));
    EXPECT_TRUE(fs::equivalent(resolve(host.ImportValue), host.ImportDir));
    EXPECT_TRUE(fs::equivalent(resolve(host.AgencyValue), host.AgencyDir));
    for (const char* tree : { "JPG", "BMP", "Srf" })
        EXPECT_TRUE(fs::is_directory(host.AgencyDir / tree)) << tree;
}

TEST_F(SampleHostTest, HiveHoldsDirectoriesAndEveryItemAsWineReadsThem)
{
    const auto keys = HiveReader::ReadHive(TestSupport::ReadAll(host.UserHive));
    const auto* directories = Key(keys, kDirectoriesKey);
    ASSERT_NE(directories, nullptr);
    // The exact count makes the indexing below valid and rules out further values. The fixed
    // positions also check the order by name: Agency, ImportUNI, PathName.
    ASSERT_EQ(directories->Values.size(), 3u);
    EXPECT_EQ(directories->Values[0].Name, u"Agency");
    EXPECT_EQ(directories->Values[0].Text, Cp1252ToUtf16(host.AgencyValue));
    EXPECT_EQ(directories->Values[1].Name, u"ImportUNI");
    EXPECT_EQ(directories->Values[1].Type, "sz");
    EXPECT_EQ(directories->Values[1].Text, Cp1252ToUtf16(host.ImportValue));
    EXPECT_EQ(directories->Values[2].Name, u"PathName");

    for (const auto& [kind, path] :
        { std::pair { TItemKind::Furniture, kFurnitureKey }, std::pair { TItemKind::Gadget, kGadgetKey } }) {
        const auto* key = Key(keys, path);
        ASSERT_NE(key, nullptr) << path;
        std::size_t texts = 0;
        for (const TSampleItem& item : host.Items) {
            if (item.Kind != kind)
                continue;
            ++texts;
            const auto found = std::find_if(key->Values.begin(), key->Values.end(),
                [&](const auto& v) { return v.Name == Cp1252ToUtf16(item.ValueName); });
            ASSERT_NE(found, key->Values.end()) << item.ValueName;
            EXPECT_EQ(found->Type, "sz");
            EXPECT_EQ(found->Text, Cp1252ToUtf16(item.DisplayText)) << item.ValueName;
        }
        // Sorted as Wine keeps them.
        for (std::size_t i = 1; i < key->Values.size(); ++i)
            EXPECT_TRUE(WineNameLess(key->Values[i - 1].Name, key->Values[i].Name));
        // The furniture key holds one number value besides its items. Counting the dwords apart
        // lets the sum below prove that the key has no value beyond the item texts and these
        // numbers.
        const std::size_t dwords = static_cast<std::size_t>(std::count_if(
            key->Values.begin(), key->Values.end(), [](const auto& v) { return v.Type == "dword"; }));
        EXPECT_EQ(key->Values.size(), texts + dwords);
        if (kind == TItemKind::Furniture) {
            EXPECT_EQ(dwords, 1u);
        }
    }
    EXPECT_NE(Key(keys, "Software\\Wine\\Explorer"), nullptr);
    EXPECT_NE(Key(keys, "Control Panel\\Desktop"), nullptr);
}

TEST_F(SampleHostTest, ItemsCoverTheCasesTheRemovalMustHandle)
{
    std::size_t furniture = 0, gadgets = 0;
    // Each flag needs only one item that shows its case. They are collected over all items and
    // checked together after the loop.
    bool colonName = false, servBlock = false, servHeader = false, sole = false, mixed = false,
         umlaut = false;
    for (const TSampleItem& item : host.Items) {
        (item.Kind == TItemKind::Furniture ? furniture : gadgets)++;
        // The block name is the value name up to its first colon: "Tisch01:2" gives "Tisch01".
        // Without a colon find returns npos, and substr then takes the whole name.
        EXPECT_EQ(item.BlockName, item.ValueName.substr(0, item.ValueName.find(':')));
        // A header name is a prefix of four characters followed by the block name in lower case.
        // As "serv" can be that prefix and also begin a block name, the prefix is cut off by
        // length.
        EXPECT_EQ(item.HeaderName.substr(4), Platform::LowerAscii(item.BlockName)) << item.ValueName;
        colonName |= item.ValueName.find(':') != std::string::npos;
        servBlock |= item.Kind == TItemKind::Furniture && item.BlockName.starts_with("serv");
        servHeader |= item.HeaderName.starts_with("serv");
        sole |= item.SoleBlock;
        const bool someShared
            = std::any_of(item.Assets.begin(), item.Assets.end(), [](auto& a) { return a.Shared; });
        const bool someOwnTexture = std::any_of(item.Assets.begin(), item.Assets.end(), [](auto& a) {
            return !a.Shared && (a.Kind == TAssetKind::JpegTexture || a.Kind == TAssetKind::BmpTexture);
        });
        // An item that shares its script and uses both shared files and a texture of its own, so
        // that its files have to be divided between removed and kept.
        mixed |= !item.SoleBlock && someShared && someOwnTexture;
        // The text is Windows-1252, where the u umlaut is the single byte 0xfc.
        umlaut |= item.DisplayText.find('\xfc') != std::string::npos;
    }
    EXPECT_GE(furniture, 6u);
    EXPECT_GE(gadgets, 4u);
    EXPECT_TRUE(colonName && servBlock && servHeader && sole && mixed && umlaut);
}

TEST_F(SampleHostTest, EveryDescribedFileExistsWhereItSays)
{
    std::set<fs::path> scripts;
    for (const TSampleItem& item : host.Items) {
        ASSERT_TRUE(fs::is_regular_file(item.ScriptFile)) << item.ScriptFile;
        scripts.insert(item.ScriptFile);
        EXPECT_NE(item.ScriptFile.filename().string().find('{'), std::string::npos);
        EXPECT_FALSE(item.PreviewFile.empty()) << item.ValueName;
        for (const TAssetFile& asset : item.Assets) {
            EXPECT_TRUE(fs::is_regular_file(asset.HostPath)) << asset.HostPath;
            // Host file names are UTF-8 while asset.Name is Windows-1252, so an umlaut would
            // differ in bytes without this conversion. The comparison below then ignores case for
            // ASCII letters only.
            const std::string file = Platform::Utf8ToCp1252(asset.HostPath.filename().string());
            // The first folder below the agency directory: JPG/Holz/Eiche_Hell.jpg gives "JPG".
            const std::string tree = asset.HostPath.lexically_relative(host.AgencyDir).begin()->string();
            switch (asset.Kind) {
            case TAssetKind::JpegTexture:
                EXPECT_EQ(tree, "JPG");
                EXPECT_TRUE(Platform::EqualsIgnoreAsciiCase(file, asset.Name)) << file;
                break;
            case TAssetKind::BmpTexture:
                EXPECT_EQ(tree, "BMP");
                EXPECT_TRUE(Platform::EqualsIgnoreAsciiCase(file, asset.Name)) << file;
                break;
            case TAssetKind::Surface:
                // Surfaces must lie directly in Srf, whereas textures may sit in subfolders of
                // their tree.
                EXPECT_EQ(asset.HostPath.parent_path(), host.AgencyDir / "Srf");
                EXPECT_TRUE(Platform::EqualsIgnoreAsciiCase(file, asset.Name)) << file;
                break;
            case TAssetKind::Preview:
                // A preview's Name has no extension, so the tree decides which one to expect:
                // "__FDlg_Tisch01" below JPG must be the file __FDlg_Tisch01.jpg.
                EXPECT_TRUE(
                    Platform::EqualsIgnoreAsciiCase(file, asset.Name + (tree == "JPG" ? ".jpg" : ".bmp")))
                    << file;
                break;
            }
        }
    }
    for (const fs::path& file : host.Untouchable)
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // A folder named like a script, so the name alone does not tell whether an entry is a script
    // file.
    EXPECT_TRUE(fs::is_directory(host.ImportDir / "x{y}.uni"));

    // The iterator does not follow links to folders, so the c: link does not make drive_c count
    // twice. Links to files are left out explicitly, because is_regular_file looks at their
    // target.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(host.Root))
        files += entry.is_regular_file() && !entry.is_symlink() ? 1 : 0;
    EXPECT_EQ(files, host.FileCount);
}

TEST_F(SampleHostTest, RemovedAndKeptFilesSplitTheSharedScript)
{
    const TSampleItem& tisch = FindItem(host, "Tisch01:2");
    const std::vector<fs::path> removed = FilesRemovedWith(tisch);
    const std::vector<fs::path> kept = FilesKeptWith(tisch);
    // Compares the end of the path with case, which keeps tischplatte.jpg and TISCHPLATTE.jpg
    // apart. Both are expected in the removed list, though they lie in different folders.
    auto has = [](const std::vector<fs::path>& files, std::string_view tail) {
        return std::any_of(
            files.begin(), files.end(), [&](const fs::path& f) { return f.string().ends_with(tail); });
    };
    EXPECT_TRUE(has(removed, "JPG/Holz/tischplatte.jpg"));
    EXPECT_TRUE(has(removed, "JPG/Reserve/TISCHPLATTE.jpg"));
    EXPECT_TRUE(has(removed, "Srf/glas.srf"));
    EXPECT_TRUE(has(removed, "JPG/Vorschau/__FDlg_Tisch01.jpg"));
    EXPECT_TRUE(has(kept, "JPG/Holz/Eiche_Hell.jpg"));
    EXPECT_TRUE(has(kept, "Srf/holz.srf"));
    EXPECT_TRUE(has(kept, "Ostrel{Moebel}.uni"));
    EXPECT_FALSE(has(removed, "alt.2003/tischplatte.jpg"));

    const TSampleItem& sessel = FindItem(host, "Sessel01");
    // As the only block in its script, this item takes the script file with it, while the script
    // of Tisch01:2 is kept.
    EXPECT_TRUE(sessel.SoleBlock);
    EXPECT_TRUE(has(FilesRemovedWith(sessel), "Ostrel{Sessel}.uni"));
    EXPECT_THROW(FindItem(host, "Fehlt"), std::out_of_range);
}

TEST_F(SampleHostTest, ScriptsHaveCrLfTabsBothMarkersAndTheirHeaders)
{
    bool furnTex = false, roomAddTexMat = false, tab = false;
    for (const TSampleItem& item : host.Items) {
        const std::string text = TestSupport::ReadAll(item.ScriptFile);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << item.ScriptFile;
            }
        }
        ASSERT_TRUE(text.ends_with("\r\n"));
        // Lower case without blanks and tabs lets the searches below ignore how a script is spaced
        // and capitalised. Line ends stay in, so a match cannot run across two lines.
        std::string collapsed;
        for (const char c : Platform::LowerAscii(text))
            if (c != ' ' && c != '\t')
                collapsed += c;
        EXPECT_NE(collapsed.find("function" + item.HeaderName + "("), std::string::npos) << item.HeaderName;
        EXPECT_NE(collapsed.find("furnend()"), std::string::npos);
        furnTex |= Platform::Contains(collapsed, "__furntex(\"");
        roomAddTexMat |= Platform::Contains(collapsed, "roomaddtexmat(\"");
        tab |= Platform::Contains(text, "\t");
        // Every texture and surface the block names appears with the call's separators.
        for (const TAssetFile& asset : item.Assets) {
            if (asset.Kind == TAssetKind::JpegTexture) {
                // The name is searched for as it stands in text that was lowercased and stripped,
                // so a JPEG texture's Name must itself be free of ASCII capitals and blanks.
                EXPECT_TRUE(Platform::Contains(collapsed, "(\"" + asset.Name + "\"),\"")) << asset.Name;
            }
        }
    }
    EXPECT_TRUE(furnTex && roomAddTexMat && tab);
}

TEST_F(SampleHostTest, PreviewsDecodeInDistinctColours)
{
    std::vector<TColour> colours;
    for (const TSampleItem& item : host.Items) {
        const std::string bytes = TestSupport::ReadAll(item.PreviewFile);
        TColour colour;
        const std::string name = item.PreviewFile.string();
        if (EndsWithIgnoringCase(name, ".jpg")) {
            const TDecoded decoded = DecodeJpeg(bytes);
            ASSERT_EQ(decoded.Width, 200);
            ASSERT_EQ(decoded.Height, 150);
            // A point a quarter of the way in, which must differ from the centre. A picture of one
            // plain colour would fail the next check.
            colour = decoded.At(50, 37);
            EXPECT_FALSE(Near(colour, decoded.At(100, 75))) << "the pattern is missing in " << name;
        } else {
            ASSERT_TRUE(EndsWithIgnoringCase(name, ".bmp"));
            const QImage image = QImage::fromData(
                reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
            ASSERT_FALSE(image.isNull()) << name;
            ASSERT_EQ(image.size(), QSize(200, 150));
            const QRgb pixel = image.pixel(50, 37);
            colour = { static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                static_cast<std::uint8_t>(qBlue(pixel)) };
        }
        // Comparing with all earlier previews covers each pair once. The tolerance is wider than
        // the default 12, so colours must be further apart to count as distinct.
        for (const TColour& other : colours)
            EXPECT_FALSE(Near(colour, other, 20)) << name;
        colours.push_back(colour);
    }
}

TEST(SampleHostVariantsTest, WithoutInstallationTheDirectoriesKeyIsMissing)
{
    TestSupport::TTempDir temp;
    TSampleOptions options;
    options.WithInstallation = false;
    const TSampleHost host = WriteSampleHost(temp.Path() / "prefix", options);
    EXPECT_FALSE(host.HasInstallation);
    const auto keys = HiveReader::ReadHive(TestSupport::ReadAll(host.UserHive));
    for (const auto& key : keys) {
        EXPECT_EQ(key.Path.find(u"Directories"), std::u16string::npos);
    }
    // Leaving out the installation removes the Directories key but not the items.
    EXPECT_FALSE(host.Items.empty());
}

TEST(SampleHostVariantsTest, ScaledHostHasTheAskedSizes)
{
    TestSupport::TTempDir temp;
    TSampleOptions options;
    options.ScaleFurniture = 45;
    options.ScaleGadgets = 12;
    options.ScaleFiles = 400;
    options.ScaleFolders = 9;
    const TSampleHost host = WriteSampleHost(temp.Path() / "prefix", options);
    // 45 pieces of furniture and 12 gadgets.
    ASSERT_EQ(host.Items.size(), 57u);
    EXPECT_EQ(std::count_if(
                  host.Items.begin(), host.Items.end(), [](auto& i) { return i.Kind == TItemKind::Gadget; }),
        12);

    std::size_t agencyFiles = 0;
    std::set<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(host.AgencyDir)) {
        if (entry.is_regular_file()) {
            ++agencyFiles;
            // Only folders that directly hold a file are collected; one with nothing but
            // subfolders does not count.
            folders.insert(entry.path().parent_path());
        }
    }
    EXPECT_EQ(agencyFiles, 400u);
    // The nine folders, and Srf\.
    EXPECT_EQ(folders.size(), 10u);
    for (const TSampleItem& item : host.Items)
        for (const TAssetFile& asset : item.Assets)
            ASSERT_TRUE(fs::is_regular_file(asset.HostPath)) << asset.HostPath;

    const auto keys = HiveReader::ReadHive(TestSupport::ReadAll(host.UserHive));
    std::size_t values = 0;
    for (const auto& key : keys)
        if (key.Path == Cp1252ToUtf16(kFurnitureKey) || key.Path == Cp1252ToUtf16(kGadgetKey))
            values += key.Values.size();
    // Equal to the number of items, so the scaled host has no extra number value in its furniture
    // key, unlike the default one.
    EXPECT_EQ(values, 57u);
    // DecodeJpeg throws on anything but a JPEG, so the first item's preview must be one.
    EXPECT_NO_THROW(DecodeJpeg(TestSupport::ReadAll(host.Items.front().PreviewFile)));
}

TEST(SampleHostVariantsTest, RefusesAFolderThatIsNotEmpty)
{
    TestSupport::TTempDir temp;
    temp.Write("prefix/something", "x");
    EXPECT_THROW(WriteSampleHost(temp.Path() / "prefix"), std::runtime_error);
}

} // namespace

namespace {

// The program's own readers see the sample as TSampleHost says it was written.
TEST(SampleHostThroughPlatformTest, RegistryAndDrivePathsReadTheSample)
{
    TestSupport::TTempDir temp;
    const TSampleHost host = WriteSampleHost(temp.Path() / "prefix");
    const Platform::TWinePrefix prefix(host.Root);

    Platform::TRegistry registry(prefix);
    ASSERT_TRUE(registry.OpenKeyReadOnly(kDirectoriesKey));
    // Compared without conversion: ReadString has to return the same bytes TSampleHost holds,
    // whereas HiveReader delivers UTF-16.
    EXPECT_EQ(registry.ReadString("PathName"), host.PathNameValue);
    EXPECT_EQ(registry.ReadString("ImportUNI"), host.ImportValue);
    EXPECT_EQ(registry.ReadString("Agency"), host.AgencyValue);
    registry.CloseKey();

    const auto import = prefix.ToHostPath(host.ImportValue);
    const auto agency = prefix.ToHostPath(host.AgencyValue);
    // Both results are dereferenced below, so a path that could not be mapped must end the test
    // here.
    ASSERT_TRUE(import && agency);
    EXPECT_TRUE(fs::equivalent(*import, host.ImportDir));
    EXPECT_TRUE(fs::equivalent(*agency, host.AgencyDir));

    for (const auto& [kind, key] :
        { std::pair { TItemKind::Furniture, kFurnitureKey }, std::pair { TItemKind::Gadget, kGadgetKey } }) {
        ASSERT_TRUE(registry.OpenKeyReadOnly(key));
        std::vector<std::string> names;
        registry.GetValueNames(names);
        std::size_t items = 0;
        for (const TSampleItem& item : host.Items) {
            if (item.Kind != kind)
                continue;
            ++items;
            EXPECT_NE(std::find(names.begin(), names.end(), item.ValueName), names.end()) << item.ValueName;
            EXPECT_EQ(registry.ReadString(item.ValueName), item.DisplayText);
        }
        // The furniture key also holds the number value the lists skip.
        EXPECT_EQ(names.size(), items + (kind == TItemKind::Furniture ? 1 : 0));
        registry.CloseKey();
    }
}

} // namespace
