// SPDX-License-Identifier: MIT
// Opening a key and reading its values in a large hive must cost little more than reading
// the file once: only the key's own section is decoded. The whole-process figure against
// grep -F comes from bench_registry_read (bench/registry_compare.sh).

#include "registry_hive.h"

#include "registry.h"
#include "wineserverprobe.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_OpenKeyAndReadIn20MbHive(benchmark::State& state)
{
    const auto prefix = std::filesystem::temp_directory_path() / "zorvik_bench_registry";
    Bench::WriteRegistryBenchHive(prefix, 300);
    const std::string name = Bench::RegistryBenchValueName(150);
    for (auto _ : state) {
        Platform::TRegistry registry(Platform::TWinePrefix { prefix });
        benchmark::DoNotOptimize(registry.OpenKeyReadOnly(Bench::kRegistryBenchKey));
        benchmark::DoNotOptimize(registry.ReadString(name));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
        * static_cast<std::int64_t>(std::filesystem::file_size(prefix / "user.reg")));
    std::filesystem::remove_all(prefix);
}
BENCHMARK(BM_OpenKeyAndReadIn20MbHive)->Unit(benchmark::kMillisecond);

// The item list's work on a key of n values in a 20 MB hive: open, every name, every text.
// Per value the cost must stay the same from 5,000 to 50,000 values.
void BM_ReadEveryValueOfAKey(benchmark::State& state)
{
    const auto items = static_cast<unsigned>(state.range(0));
    const auto prefix
        = std::filesystem::temp_directory_path() / ("zorvik_bench_registry_" + std::to_string(items));
    Bench::WriteRegistryBenchHive(prefix, items);
    for (auto _ : state) {
        Platform::TRegistry registry(Platform::TWinePrefix { prefix });
        benchmark::DoNotOptimize(registry.OpenKeyReadOnly(Bench::kRegistryBenchKey));
        std::vector<std::string> names;
        registry.GetValueNames(names);
        for (const auto& name : names)
            benchmark::DoNotOptimize(registry.ReadString(name));
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(prefix);
}
BENCHMARK(BM_ReadEveryValueOfAKey)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

// The live-server check a deletion makes before and after its write, on this machine's
// processes with no server running (the case that must look at every place).
void BM_WineServerProbeWithoutServer(benchmark::State& state)
{
    const auto prefix = std::filesystem::temp_directory_path() / "zorvik_bench_probe";
    std::filesystem::create_directories(prefix);
    const Platform::TWinePrefix wine { prefix };
    const auto locations = Platform::TServerLocations::FromEnvironment();
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::WineServerRunning(wine, locations));
    std::filesystem::remove_all(prefix);
}
BENCHMARK(BM_WineServerProbeWithoutServer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
