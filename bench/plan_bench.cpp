// SPDX-License-Identifier: MIT
// How long the question waits for its plan: one item's deletion planned on an installation
// of 2,000 script files (20,000 items, 10 blocks each) and 100,000 Agency files in 1,000
// folders, as `zorvik-samplehost --scale` writes it.

#include "deletionplan.h"

#include "samplehost.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TInstallation {
    fs::path Folder;
    SampleHost::TSampleHost Host;
    ~TInstallation() { fs::remove_all(Folder); }
};

const TInstallation& Installation()
{
    static const std::unique_ptr<TInstallation> installation = [] {
        auto made = std::make_unique<TInstallation>();
        made->Folder = fs::temp_directory_path() / ("zorvik-bench-plan-" + std::to_string(::getpid()));
        SampleHost::TSampleOptions options;
        options.ScaleFurniture = 16'000;
        options.ScaleGadgets = 4'000;
        options.ScaleFiles = 100'000;
        options.ScaleFolders = 1'000;
        options.ScaleBlocksPerScript = 10;
        made->Host = SampleHost::WriteSampleHost(made->Folder, options);
        return made;
    }();
    return *installation;
}

Removal::TDeleteRequest Request(const SampleHost::TSampleHost& host, const SampleHost::TSampleItem& item)
{
    Removal::TDeleteRequest request;
    request.Kind = item.Kind == SampleHost::TItemKind::Furniture ? Removal::TItemKind::Furniture
                                                                 : Removal::TItemKind::Gadget;
    request.BlockName = item.BlockName;
    request.ValueName = item.ValueName;
    request.AgencyDir = host.AgencyValue + "\\";
    request.ImportDir = host.ImportValue + "\\";
    return request;
}

// Arg: the item's index; its script file is at index / 10 in the folder's order of names.
void BM_PlanOneItem(benchmark::State& state)
{
    const TInstallation& installation = Installation();
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(installation.Host.Root) };
    const auto& item = installation.Host.Items.at(static_cast<std::size_t>(state.range(0)));
    const Removal::TDeleteRequest request = Request(installation.Host, item);
    std::size_t files = 0;
    for (auto _ : state) {
        Removal::TPlanRecorder recorder(fileSystem);
        const Removal::TDeletionPlan plan = Removal::PlanDeletion(recorder, request);
        files = plan.Files.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["agency"] = static_cast<double>(installation.Host.FileCount);
}
BENCHMARK(BM_PlanOneItem)->Arg(0)->Arg(19'999)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
