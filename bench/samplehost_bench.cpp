// SPDX-License-Identifier: MIT
#include <samplehost.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Times how long SampleHost::WriteSampleHost takes, once with default options and once scaled
// through the benchmark's arguments. An iteration takes a new path from FreshFolder, writes there
// with the clock running and deletes the tree with the clock paused, so that neither leftovers nor
// the cleanup enter the figures.
fs::path FreshFolder()
{
    // The process id keeps runs at the same time apart, the counter the iterations within one run.
    // The folder is only named here, not created.
    static int counter = 0;
    return fs::temp_directory_path()
        / ("zorvik-bench-samplehost-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
}

void BM_WriteDemoHost(benchmark::State& state)
{
    for (auto _ : state) {
        const fs::path folder = FreshFolder();
        benchmark::DoNotOptimize(SampleHost::WriteSampleHost(folder));
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteDemoHost)->Unit(benchmark::kMillisecond);

// Args: furniture, gadgets, Agency files, Agency folders.
void BM_WriteScaledHost(benchmark::State& state)
{
    SampleHost::TSampleOptions options;
    options.ScaleFurniture = static_cast<int>(state.range(0));
    options.ScaleGadgets = static_cast<int>(state.range(1));
    options.ScaleFiles = static_cast<int>(state.range(2));
    options.ScaleFolders = static_cast<int>(state.range(3));
    std::size_t files = 0;
    for (auto _ : state) {
        const fs::path folder = FreshFolder();
        files = SampleHost::WriteSampleHost(folder, options).FileCount;
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(files);
    // kIsRate divides by the measured time of all iterations, so the files of one are multiplied
    // up first.
    state.counters["files/s"] = benchmark::Counter(
        static_cast<double>(files) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteScaledHost)
    ->Args({ 500, 100, 10'000, 100 })
    ->Args({ 5'000, 1'000, 100'000, 1'000 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
