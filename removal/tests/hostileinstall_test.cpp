// SPDX-License-Identifier: MIT
// Hostile and broken installations, built from the sample installation: each row plants
// one thing a catalogue from outside may hold and says what a deletion through the
// workflow must do. Nothing outside the planner's trees is ever deleted, every run ends
// within a bound, and an error names the file.

#include "deleteworkflow.h"

#include "fakedeletewindow.h"
#include "fileerror.h"
#include "samplehost.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Removal;

namespace {

namespace fs = std::filesystem;

struct THostile {
    SampleHost::TSampleHost Host;
    const SampleHost::TSampleItem* Item = nullptr;
    fs::path Outside; // a folder beside the prefix: nothing in it may go
};

const SampleHost::TAssetFile* AssetOf(const SampleHost::TSampleItem& item, SampleHost::TAssetKind kind)
{
    for (const auto& asset : item.Assets)
        if (asset.Kind == kind && !asset.Shared)
            return &asset;
    return nullptr;
}

// Inserts line into the item's block, right after its header.
void AddToBlock(const THostile& h, const std::string& line)
{
    std::ifstream in(h.Item->ScriptFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    std::size_t start = 0;
    bool added = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string lower = text.substr(start, end - start);
        std::transform(
            lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        out += text.substr(start, end - start);
        if (!added && lower.find("function") != std::string::npos
            && lower.find(h.Item->HeaderName) != std::string::npos) {
            out += line + "\r\n";
            added = true;
        }
        start = end;
    }
    ASSERT_TRUE(added);
    std::ofstream(h.Item->ScriptFile, std::ios::binary | std::ios::trunc) << out;
}

// Moves a tree of the Agency folder outside and leaves a link to it in its place.
void LinkTreeOutside(const THostile& h, const std::string& tree, const std::string& linkName)
{
    fs::rename(h.Host.AgencyDir / tree, h.Outside / tree);
    fs::create_directory_symlink(h.Outside / tree, h.Host.AgencyDir / linkName);
}

void SetOld(const fs::path& file)
{
    const timespec times[2] = { { 1577836800, 0 }, { 1577836800, 0 } }; // 2020
    ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

struct THostileCase {
    const char* Name;
    std::function<void(THostile&)> Plant;
    // Empty: the run goes through to "OK". Otherwise the failure must name this file
    // (a path relative to the import folder's Windows path).
    std::string FailingScript;
    std::function<void(const THostile&)> Check;
};

class HostileInstallationTest : public testing::TestWithParam<THostileCase> { };

TEST_P(HostileInstallationTest, NothingOutsideGoesAndTheRunEndsInTime)
{
    TestSupport::TTempDir temp;
    THostile h;
    h.Host = SampleHost::WriteSampleHost(temp.Path() / "prefix");
    h.Outside = temp.Path() / "outside";
    fs::create_directories(h.Outside);
    for (const auto& item : h.Host.Items)
        if (item.Kind == SampleHost::TItemKind::Furniture && !item.SoleBlock
            && AssetOf(item, SampleHost::TAssetKind::Surface)
            && AssetOf(item, SampleHost::TAssetKind::BmpTexture)) {
            h.Item = &item;
            break;
        }
    ASSERT_NE(h.Item, nullptr);
    GetParam().Plant(h);
    std::vector<fs::path> outsideBefore;
    for (const auto& entry : fs::recursive_directory_iterator(h.Outside))
        outsideBefore.push_back(entry.path());

    const Platform::TWinePrefix prefix(h.Host.Root);
    const Platform::TFileSystem fileSystem(prefix);
    TFakeWindow window(prefix, TItemKind::Furniture);
    TDeleteRequest request;
    request.Kind = TItemKind::Furniture;
    request.BlockName = h.Item->BlockName;
    request.ValueName = h.Item->ValueName;
    request.AgencyDir = h.Host.AgencyValue + "\\";
    request.ImportDir = h.Host.ImportValue + "\\";
    const TDeleteTexts texts = GermanTexts();

    const auto start = std::chrono::steady_clock::now();
    if (GetParam().FailingScript.empty()) {
        EXPECT_EQ(RunDeleteWorkflow(window, fileSystem, request, texts, [] { return false; }),
            TDeleteOutcome::Deleted);
    } else {
        try {
            RunDeleteWorkflow(window, fileSystem, request, texts, [] { return false; });
            ADD_FAILURE() << "the run raised no error";
        } catch (const Platform::EFileError& error) {
            EXPECT_EQ(error.File(), request.ImportDir + GetParam().FailingScript);
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    for (const auto& file : outsideBefore)
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file;
    if (GetParam().Check)
        GetParam().Check(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInstallationTest,
    testing::Values(
        // A link at a tree root counts as a missing tree: the surface and BMP files in the
        // folders it leads to stay.
        THostileCase {
            "SurfaceFolderIsALink", [](THostile& h) { LinkTreeOutside(h, "Srf", "Srf"); }, {}, {} },
        THostileCase { "BmpMissingAndALinkBmpInItsPlace",
            [](THostile& h) { LinkTreeOutside(h, "BMP", "bmp"); }, {}, {} },
        // A FIFO or a link to an endless device among the script files: an error naming it,
        // at once.
        THostileCase { "FifoAsAScriptFile",
            [](THostile& h) { ASSERT_EQ(::mkfifo((h.Host.ImportDir / "a{fifo}.uni").c_str(), 0644), 0); },
            "a{fifo}.uni", {} },
        THostileCase { "ScriptLinkedToDevZero",
            [](THostile& h) { fs::create_symlink("/dev/zero", h.Host.ImportDir / "z{zero}.uni"); },
            "z{zero}.uni", {} },
        // A copy of the item's BMP texture at the end of a long folder chain is found.
        THostileCase { "TextureAtTheEndOfADeepChain",
            [](THostile& h) {
                fs::path deep = h.Host.AgencyDir / "BMP";
                for (int i = 0; i < 1000; ++i)
                    deep /= "d";
                fs::create_directories(deep);
                std::ofstream(deep / AssetOf(*h.Item, SampleHost::TAssetKind::BmpTexture)->Name) << "x";
            },
            {},
            [](const THostile& h) {
                fs::path deep = h.Host.AgencyDir / "BMP";
                for (int i = 0; i < 1000; ++i)
                    deep /= "d";
                EXPECT_FALSE(fs::exists(deep / AssetOf(*h.Item, SampleHost::TAssetKind::BmpTexture)->Name));
            } },
        // 100,000 references to surfaces in one body line.
        THostileCase { "ManySurfaceReferencesInOneLine",
            [](THostile& h) {
                std::string line;
                for (int i = 0; i < 100000; ++i)
                    line += "__furntex(\"x.jpg\"),\"" + std::string(i % 2 ? "gibtsnicht" : "auch") + "\",1);";
                AddToBlock(h, line);
            },
            {}, {} },
        // A NUL inside a surface name must not reach "victim", a file without ".srf".
        THostileCase { "NulInASurfaceName",
            [](THostile& h) {
                std::ofstream(h.Host.AgencyDir / "Srf" / "victim") << "x";
                static const char kLine[] = "  __furntex(\"x.jpg\"),\"victim\0\",1);";
                AddToBlock(h, std::string(kLine, sizeof kLine - 1));
            },
            {}, [](const THostile& h) { EXPECT_TRUE(fs::exists(h.Host.AgencyDir / "Srf" / "victim")); } },
        // Leftovers of interrupted saves beside the rewritten script file and the hive go;
        // a file that only looks alike stays.
        THostileCase { "TemporaryFilesOfInterruptedSaves",
            [](THostile& h) {
                for (const fs::path& file : { h.Item->ScriptFile.parent_path()
                             / ("." + h.Item->ScriptFile.filename().string() + ".Ab3dE9"),
                         h.Host.Root / ".user.reg.QwErTy", h.Host.Root / ".user.reg.keep" }) {
                    std::ofstream(file) << "partial";
                    SetOld(file);
                }
            },
            {},
            [](const THostile& h) {
                EXPECT_FALSE(fs::exists(h.Item->ScriptFile.parent_path()
                    / ("." + h.Item->ScriptFile.filename().string() + ".Ab3dE9")));
                EXPECT_FALSE(fs::exists(h.Host.Root / ".user.reg.QwErTy"));
                EXPECT_TRUE(fs::exists(h.Host.Root / ".user.reg.keep"));
            } }),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
