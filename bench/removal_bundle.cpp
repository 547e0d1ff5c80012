// SPDX-License-Identifier: MIT
// What the restore bundle adds to a deletion: an item with 20 JPEG textures, a preview and
// a surface file, deleted from the 100,000-file sample installation with and without its
// bundle. The difference is the bundle's cost; one status hold of the window is 500 ms.

#include "deleteworkflow.h"
#include "hostdirectories.h"
#include "plannerkeys.h"
#include "registry.h"
#include "restorebundle.h"

#include "fileops.h"
#include "samplehost.h"
#include "silentdeletewindow.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTextures = 20;

class TInstallation final {
public:
    TInstallation()
    {
        root_ = fs::temp_directory_path() / ("zorvik-bench-bundle-" + std::to_string(::getpid()));
        SampleHost::TSampleOptions options;
        options.ScaleFurniture = 5'000;
        options.ScaleGadgets = 1'000;
        options.ScaleFiles = 100'000;
        options.ScaleFolders = 1'000;
        host_ = SampleHost::WriteSampleHost(root_ / "prefix", options);
        const auto dirs = Host::ReadDirectories(Platform::TWinePrefix(host_.Root));
        agencyDir_ = dirs.AgencyDir;
        importDir_ = dirs.ImportDir;
        // The item's value, put in once; each run gets the hive back as it is now.
        Platform::InsertValueLines(Platform::TWinePrefix(host_.Root), Host::kFurnitureKey,
            "\"BenchItem:1\"=\"Bench item\"\n", Platform::TServerLocations(root_ / "no-tmp"));
        hive_ = Platform::ReadFileBytes(host_.UserHive);
    }
    ~TInstallation()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    TInstallation(const TInstallation&) = delete;
    TInstallation& operator=(const TInstallation&) = delete;

    // Writes the item's script file and files, and its value, anew.
    void PlantItem() const
    {
        std::string block = "function furnBenchItem(px, py, pz, rot)\r\n";
        for (int i = 0; i < kTextures; ++i) {
            const std::string name = "benchtex" + std::to_string(i) + ".jpg";
            block += "  __furntex(\"" + name + "\"),\"benchsrf\",1);\r\n";
            Write(
                host_.AgencyDir / "JPG" / ("Bench" + std::to_string(i % 4)) / name, std::string(40'000, 'j'));
        }
        block += "furnend()\r\n";
        Write(host_.ImportDir / "Bench{1}.uni", block);
        Write(host_.AgencyDir / "JPG" / "__fdlg_benchitem.jpg", std::string(20'000, 'p'));
        Write(host_.AgencyDir / "Srf" / "benchsrf.srf", std::string(2'000, 's'));
        Platform::AtomicWriteFile(host_.UserHive, hive_);
    }

    Removal::TDeleteRequest Request(bool withBundle) const
    {
        Removal::TDeleteRequest request;
        request.BlockName = "BenchItem";
        request.ValueName = "BenchItem:1";
        request.DisplayText = "Bench item";
        request.AgencyDir = agencyDir_;
        request.ImportDir = importDir_;
        if (withBundle)
            request.BundleRoot = root_ / "deleted";
        return request;
    }

    const SampleHost::TSampleHost& Host() const { return host_; }
    fs::path BundleRoot() const { return root_ / "deleted"; }

private:
    static void Write(const fs::path& file, const std::string& bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path root_;
    SampleHost::TSampleHost host_;
    std::string agencyDir_;
    std::string importDir_;
    std::string hive_;
};

const TInstallation& Installation()
{
    static const TInstallation installation;
    return installation;
}

void DeleteItem(benchmark::State& state, bool withBundle)
{
    const auto& installation = Installation();
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(installation.Host().Root) };
    // The main window's side without its holds and dialogs: "Ja", and no reload.
    TestSupport::TSilentDeleteWindow window;
    const Removal::TDeleteTexts texts;
    for (auto _ : state) {
        state.PauseTiming();
        installation.PlantItem();
        std::error_code ec;
        fs::remove_all(installation.BundleRoot(), ec);
        state.ResumeTiming();
        const auto outcome = Removal::RunDeleteWorkflow(
            window, fileSystem, installation.Request(withBundle), texts, [] { return false; });
        if (outcome != Removal::TDeleteOutcome::Deleted)
            state.SkipWithError("the deletion did not go through");
    }
}

void BM_DeleteItemWithoutBundle(benchmark::State& state)
{
    DeleteItem(state, false);
}
BENCHMARK(BM_DeleteItemWithoutBundle)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteItemWithBundle(benchmark::State& state)
{
    DeleteItem(state, true);
}
BENCHMARK(BM_DeleteItemWithBundle)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
