// SPDX-License-Identifier: MIT
// Parser complexity on long lines, and the script scan's throughput against reading the
// same files once.

#include "fileops.h"
#include "prefixfixture.h"
#include "scriptfolder.h"
#include "scriptparser.h"
#include "scriptscan.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// 2,000 candidate script files of about 25 KB each (50 MB), none holding the block the
// scan looks for. Made once per run, removed at exit.
class TScriptTree final {
public:
    TScriptTree()
    {
        prefix_.MakeDir("Import");
        Bench::TScriptFolder folder = Bench::WriteScriptFolder(prefix_.Host("Import"), false);
        files_ = std::move(folder.Files);
        bytes_ = folder.Bytes;
    }

    const Platform::TWinePrefix& Prefix() const { return prefix_.Prefix(); }
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    std::int64_t Bytes() const { return static_cast<std::int64_t>(bytes_); }

private:
    TestSupport::TPrefixFixture prefix_;
    std::vector<std::filesystem::path> files_;
    std::size_t bytes_ = 0;
};

const TScriptTree& Tree()
{
    static const TScriptTree tree;
    return tree;
}

void BM_ScanScriptsBlockInNoFile(benchmark::State& state)
{
    const auto& tree = Tree();
    const Platform::TFileSystem fileSystem { tree.Prefix() };
    for (auto _ : state) {
        Removal::TAssetLists lists;
        const Removal::TScanResult result
            = Removal::ScanScripts(fileSystem, "C:\\Import\\", "Nirgends", lists, [] {});
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * tree.Bytes());
}
BENCHMARK(BM_ScanScriptsBlockInNoFile)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReadScriptsOnce(benchmark::State& state)
{
    const auto& tree = Tree();
    for (auto _ : state)
        for (const auto& file : tree.Files())
            benchmark::DoNotOptimize(Platform::ReadFileBytes(file));
    state.SetBytesProcessed(state.iterations() * tree.Bytes());
}
BENCHMARK(BM_ReadScriptsOnce)->Unit(benchmark::kMillisecond)->MinTime(2);

// The platform's line loading alone, the floor under any scan of lines.
void BM_LoadScriptLinesOnce(benchmark::State& state)
{
    const auto& tree = Tree();
    for (auto _ : state)
        for (const auto& file : tree.Files())
            benchmark::DoNotOptimize(Platform::LoadLinesFromHost(file));
    state.SetBytesProcessed(state.iterations() * tree.Bytes());
}
BENCHMARK(BM_LoadScriptLinesOnce)->Unit(benchmark::kMillisecond)->MinTime(2);

// One body line of n bytes: references with blanks between, as a generated script might
// hold them all on one line.
void BM_ParseBlockLongBodyLine(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string line;
    for (int i = 0; line.size() < n; ++i)
        line += "  __furntex(\"t" + std::to_string(i % 97) + "\"),\"s\",0);    ";
    line.resize(n);
    const Platform::TTextLines lines { "function furnLang()", line, "furnend()" };
    for (auto _ : state) {
        Removal::TScriptBlock block;
        benchmark::DoNotOptimize(Removal::ParseBlock(lines, 0, block));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseBlockLongBodyLine)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);

// A header line of n bytes, nearly all blanks: the blank removal of the header name.
void BM_ParseBlockLongHeaderLine(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const Platform::TTextLines lines { "function " + std::string(n, ' ') + "furnLang()", "furnend()" };
    for (auto _ : state) {
        Removal::TScriptBlock block;
        benchmark::DoNotOptimize(Removal::ParseBlock(lines, 0, block));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseBlockLongHeaderLine)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity(benchmark::oN);

// A body line of n blanks: the end-marker test and the body text normalise it away.
void BM_ParseBlockBlankBodyLine(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const Platform::TTextLines lines { "function furnLang()", std::string(n, ' ') + "x", "furnend()" };
    for (auto _ : state) {
        Removal::TScriptBlock block;
        benchmark::DoNotOptimize(Removal::ParseBlock(lines, 0, block));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseBlockBlankBodyLine)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
