// SPDX-License-Identifier: MIT
// List loading at 500 and 5,000 entries (the sort must stay n log n) and a preview search
// that finds nothing in an Agency tree of 100,000 files.

#include "benchmain.h"
#include "itemlist.h"
#include "previewlookup.h"
#include "previewsearchmiss.h"

#include "samplehost.h"
#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// A hive whose furniture key holds count values with shuffled captions, umlauts among
// them, so the sort has real work to do (Wine keeps values sorted by name, and the
// sample host's captions follow the names).
std::unique_ptr<TestSupport::TTempDir> MakeHive(int count)
{
    auto dir = std::make_unique<TestSupport::TTempDir>();
    std::mt19937 random(4711);
    const char* words[]
        = { "Tisch", "\\x00c4rmel", "anrichte", "Bett", "\\x00d6lkanne", "Sessel", "stuhl", "Regal" };
    std::ofstream hive(dir->Path() / "user.reg", std::ios::binary);
    hive << "WINE REGISTRY Version 2\n;; All keys relative to "
            "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
         << "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n";
    for (int i = 0; i < count; ++i) {
        hive << "\"Item" << i << ":1\"=\"" << words[random() % 8] << ' ' << random() % 100000 << "\"\n";
    }
    return dir;
}

void BM_LoadFurnitureList(benchmark::State& state)
{
    const auto dir = MakeHive(static_cast<int>(state.range(0)));
    const Platform::TWinePrefix prefix(dir->Path());
    const auto locale = Catalogue::CollationLanguage(0);
    for (auto _ : state) {
        auto items = Catalogue::LoadFurnitureItems(prefix, locale);
        if (items.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(items);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadFurnitureList)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

// Only the sort, which is what would turn quadratic.
void BM_SortItems(benchmark::State& state)
{
    const auto dir = MakeHive(static_cast<int>(state.range(0)));
    const Platform::TWinePrefix prefix(dir->Path());
    const auto locale = Catalogue::CollationLanguage(0);
    const auto loaded = Catalogue::LoadFurnitureItems(prefix, locale);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& item : loaded)
        entries.emplace_back(item->ValueName(), item->DisplayText());
    std::shuffle(entries.begin(), entries.end(), std::mt19937(17));
    for (auto _ : state) {
        state.PauseTiming();
        Catalogue::TItemList items;
        for (const auto& [name, text] : entries)
            items.Add(name, text);
        state.ResumeTiming();
        Catalogue::SortItems(items, locale);
        benchmark::DoNotOptimize(items);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortItems)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FindPreviewFileMiss(benchmark::State& state)
{
    Bench::PreviewSearchMiss(state);
}
BENCHMARK(BM_FindPreviewFileMiss)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunWithApplication<QCoreApplication>(argc, argv);
}
