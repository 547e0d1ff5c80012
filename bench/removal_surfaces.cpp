// SPDX-License-Identifier: MIT
// Surface deletion with a flood of references: one listing of Srf\ and one lookup per
// distinct name, however many references a block holds.

#include "assetdeletion.h"
#include "fileops.h"
#include "prefixfixture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A prefix whose Srf\ holds 1,000 surface files; made once per run, removed at exit.
class TSurfaceFolder final {
public:
    TSurfaceFolder()
    {
        prefix_.MakeDir("Agency/Srf");
        const auto srf = prefix_.Host("Agency/Srf");
        for (int i = 0; i < 1000; ++i)
            std::ofstream(srf / ("stoff" + std::to_string(i) + ".srf")) << "x";
    }

    const Platform::TWinePrefix& Prefix() const { return prefix_.Prefix(); }

private:
    TestSupport::TPrefixFixture prefix_;
};

// state.range(0) references to two names that are in no file: nothing is deleted, so
// every iteration does the same work.
void BM_DeleteSurfaceFilesManyReferences(benchmark::State& state)
{
    static const TSurfaceFolder folder;
    const Platform::TFileSystem fileSystem { folder.Prefix() };
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        names.push_back(i % 2 ? "gibtsnicht.srf" : "AUCH_NICHT.srf");
    for (auto _ : state)
        benchmark::DoNotOptimize(Removal::DeleteSurfaceFiles(fileSystem, "C:\\Agency\\", names));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeleteSurfaceFilesManyReferences)
    ->RangeMultiplier(10)
    ->Range(1000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
