// SPDX-License-Identifier: MIT
// Opening a key and reading one value in a large hive must cost little more than reading
// the file once: only the key's own section is decoded.

#include "registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
constexpr std::size_t kHiveBytes = 20u << 20;

// A hive shaped like the ones Wine writes: many keys with text, dword and long hex values
// (continuation lines), the key looked for near the end.
std::string GenerateHive(unsigned items = 300)
{
    std::string hive = "WINE REGISTRY Version 2\n;; All keys relative to "
                       "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n";
    hive.reserve(kHiveBytes + (1u << 20));
    char line[256];
    for (unsigned key = 0; hive.size() < kHiveBytes; ++key) {
        std::snprintf(line, sizeof line,
            "\n[Software\\\\Vendor%03u\\\\Product\\\\Settings%05u] 1797901470\n#time=1dd91b06639fb98\n",
            key % 997, key);
        hive += line;
        for (unsigned v = 0; v < 8; ++v) {
            std::snprintf(line, sizeof line,
                "\"Value%02u\"=\"C:\\\\Programme\\\\Vendor%03u\\\\Datei%05u.dat\"\n", v, key % 997, key);
            hive += line;
        }
        hive += "\"Count\"=dword:0000002a\n";
        hive += "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
                "  18,19,1a,1b,1c,1d,1e,1f,20\n";
    }
    hive += "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n#time=1dd91b06f952564\n";
    for (unsigned item = 0; item < items; ++item) {
        std::snprintf(line, sizeof line, "\"Sessel%03u:2\"=\"Sessel %03u \\xc4 \\x20ac\"\n", item, item);
        hive += line;
    }
    hive += "\n[Software\\\\Zzz] 1797901490\n\"last\"=\"x\"\n";
    return hive;
}

void WriteHive(const std::filesystem::path& prefix, unsigned items = 300)
{
    std::filesystem::create_directories(prefix);
    std::ofstream(prefix / "user.reg", std::ios::binary) << GenerateHive(items);
}

int OpenAndReadOnce(const std::filesystem::path& prefix)
{
    Platform::TRegistry registry(Platform::TWinePrefix { prefix });
    if (!registry.OpenKeyReadOnly(kKey))
        return 1;
    return registry.ReadString("Sessel150:2").empty() ? 1 : 0;
}

void BM_OpenKeyAndReadIn20MbHive(benchmark::State& state)
{
    const auto prefix = std::filesystem::temp_directory_path() / "zorvik_bench_registry";
    WriteHive(prefix);
    for (auto _ : state) {
        Platform::TRegistry registry(Platform::TWinePrefix { prefix });
        benchmark::DoNotOptimize(registry.OpenKeyReadOnly(kKey));
        benchmark::DoNotOptimize(registry.ReadString("Sessel150:2"));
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
    WriteHive(prefix, items);
    for (auto _ : state) {
        Platform::TRegistry registry(Platform::TWinePrefix { prefix });
        benchmark::DoNotOptimize(registry.OpenKeyReadOnly(kKey));
        std::vector<std::string> names;
        registry.GetValueNames(names);
        for (const auto& name : names)
            benchmark::DoNotOptimize(registry.ReadString(name));
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(prefix);
}
BENCHMARK(BM_ReadEveryValueOfAKey)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--generate") {
        WriteHive(argv[2]);
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--once")
        return OpenAndReadOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
