// SPDX-License-Identifier: MIT
// Discovery runs before the first window opens, so it must cost far less than the wait a
// user already accepts: one preview search (a miss in an Agency tree of 100,000 files,
// the search's worst case). Both are timed here, in one run.

#include "benchmain.h"
#include "prefixdiscovery.h"
#include "previewsearchmiss.h"

#include "fakehome.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>

namespace {

// A user hive the size of a used prefix's (about 100 KB): Wine's own keys and a few
// programs' settings.
std::string UsedHive(bool planner)
{
    std::string hive(FakeHome::kHiveHeader);
    hive += FakeHome::kWineSection;
    for (int key = 0; key < 60; ++key) {
        hive += "[Software\\\\Vendor" + std::to_string(key)
            + "\\\\Settings] 1797901470\n#time=1dd91b06639fb98\n";
        for (int value = 0; value < 25; ++value)
            hive += "\"Value" + std::to_string(value) + "\"=\"C:\\\\Program Files\\\\Vendor\\\\data "
                + std::to_string(value) + "\"\n";
        hive += "\n";
    }
    if (planner)
        hive += FakeHome::kPlannerSection;
    return hive;
}

// 200 prefixes over every manager's places, one in twenty holding the planner.
void WriteHome(const FakeHome::THome& home, int count)
{
    const std::string plain = UsedHive(false);
    const std::string planner = UsedHive(true);
    home.Hive(".wine", planner);
    for (int i = 1; i < count; ++i) {
        const std::string& hive = i % 20 == 0 ? planner : plain;
        const std::string n = std::to_string(i);
        switch (i % 6) {
        case 0:
            home.Hive(".local/share/wineprefixes/p" + n, hive);
            break;
        case 1:
            home.Hive(".local/share/bottles/bottles/b" + n, hive);
            home.Write(".local/share/bottles/bottles/b" + n + "/bottle.yml",
                "Arch: win64\nName: Bottle " + n
                    + "\nRunner: soda-7.0\nDLL_Overrides: {}\nEnvironment_Variables: {}\n");
            break;
        case 2:
            home.Hive("Games/g" + n, hive);
            home.Write(".local/share/lutris/games/g" + n + "-1700000000.yml",
                "game:\n  exe: " + (home.Root() / ("Games/g" + n + "/drive_c/a.exe")).string()
                    + "\n  prefix: " + (home.Root() / ("Games/g" + n)).string()
                    + "\nwine:\n  version: lutris-7.2\n");
            break;
        case 3:
            home.Hive(".PlayOnLinux/wineprefix/pol" + n, hive);
            break;
        case 4:
            home.Hive(".local/share/Steam/steamapps/compatdata/" + n + "/pfx", hive);
            home.Write(".local/share/Steam/steamapps/appmanifest_" + n + ".acf",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"" + n + "\"\n\t\"name\"\t\t\"Game " + n + "\"\n}\n");
            break;
        default:
            home.Hive(".cxoffice/cx" + n, hive);
            break;
        }
    }
    home.Write(".local/share/Steam/steamapps/libraryfolders.vdf",
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\""
            + (home.Root() / ".local/share/Steam").string() + "\"\n\t}\n}\n");
}

void BM_DiscoverPrefixes(benchmark::State& state)
{
    const FakeHome::THome home;
    WriteHome(home, static_cast<int>(state.range(0)));
    const auto places = Discovery::THome::Below(home.Root());
    for (auto _ : state) {
        const auto found = Discovery::DiscoverPrefixes(places);
        if (found.Candidates.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("wrong candidate count");
        benchmark::DoNotOptimize(found);
    }
    state.counters["prefixes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DiscoverPrefixes)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PreviewSearchMiss(benchmark::State& state)
{
    Bench::PreviewSearchMiss(state);
}
BENCHMARK(BM_PreviewSearchMiss)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunWithApplication<QCoreApplication>(argc, argv);
}
