// Time from creating the three windows to the main window being shown, on installations
// with 500 to 5,000 furniture entries, 1,000 gadgets and an Agency tree of 100,000 files:
// the directories, both list loads (registry, sort, combo box lines) and the two preview
// searches and loads that start-up runs before the window appears.

#include "appwindows.h"
#include "samplehost.h"
#include "tempdir.h"
#include "tmainform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kGadgets = 1000;
constexpr int kAgencyFiles = 100000;
constexpr int kAgencyFolders = 500;

class TBenchHost final {
public:
    explicit TBenchHost(int furniture)
    {
        SampleHost::TSampleOptions options;
        options.ScaleFurniture = furniture;
        options.ScaleGadgets = kGadgets;
        options.ScaleFiles = kAgencyFiles;
        options.ScaleFolders = kAgencyFolders;
        host_ = SampleHost::WriteSampleHost(dir_.Path() / "prefix", options);
    }
    TBenchHost(const TBenchHost&) = delete;
    TBenchHost& operator=(const TBenchHost&) = delete;

    const SampleHost::TSampleHost& Host() const { return host_; }

private:
    TestSupport::TTempDir dir_;
    SampleHost::TSampleHost host_;
};

// One installation per size, written when first asked for; only the current one is kept
// on disk (each holds some 100,000 files).
const SampleHost::TSampleHost& HostWith(int furniture)
{
    static std::unique_ptr<TBenchHost> current;
    static int currentSize = -1;
    if (currentSize != furniture) {
        current.reset();
        current = std::make_unique<TBenchHost>(furniture);
        currentSize = furniture;
    }
    return current->Host();
}

// show: whether the window is shown and exposed too, or StartUp alone is timed.
void RunStartUp(benchmark::State& state, bool show)
{
    const int furniture = static_cast<int>(state.range(0));
    const Platform::TWinePrefix prefix(HostWith(furniture).Root);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    for (auto _ : state) {
        auto windows = std::make_unique<TApplicationWindows>(prefix);
        MainForm->StartUp();
        if (show) {
            MainForm->show();
            if (!QTest::qWaitForWindowExposed(MainForm))
                state.SkipWithError("the window was not shown");
        }
        benchmark::DoNotOptimize(MainForm->FurnitureCount);
        state.PauseTiming();
        if (MainForm->FurnitureCount != furniture || MainForm->GadgetCount != kGadgets)
            state.SkipWithError("the lists are not complete");
        windows.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = furniture + kGadgets;
    state.SetComplexityN(furniture);
}

void BM_StartUpToShownWindow(benchmark::State& state)
{
    RunStartUp(state, true);
}

void BM_StartUpAlone(benchmark::State& state)
{
    RunStartUp(state, false);
}

BENCHMARK(BM_StartUpToShownWindow)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_StartUpAlone)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
