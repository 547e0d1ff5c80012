// SPDX-License-Identifier: MIT
// Time from creating the three windows to the main window being shown, on installations
// with 500 to 5,000 furniture entries, 1,000 gadgets and an Agency tree of 100,000 files:
// the directories, both list loads (registry, sort, combo box lines) and the two preview
// searches and loads that start-up runs before the window appears. Two baselines in the
// same run: the same window on an installation with no entries and an empty Agency tree,
// and a plain Qt window holding two empty lists and a combo box.

#include "appwindows.h"
#include "benchmain.h"
#include "samplehost.h"
#include "tempdir.h"
#include "tmainform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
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
    // furniture < 0: no entries at all and an Agency tree of one empty folder.
    explicit TBenchHost(int furniture)
    {
        SampleHost::TSampleOptions options;
        options.ScaleFurniture = std::max(0, furniture);
        options.ScaleGadgets = furniture < 0 ? 0 : kGadgets;
        options.ScaleFiles = furniture < 0 ? 0 : kAgencyFiles;
        options.ScaleFolders = furniture < 0 ? 1 : kAgencyFolders;
        host_ = SampleHost::WriteSampleHost(dir_.Path() / "prefix", options);
    }
    TBenchHost(const TBenchHost&) = delete;
    TBenchHost& operator=(const TBenchHost&) = delete;

    const SampleHost::TSampleHost& Host() const { return host_; }

private:
    TestSupport::TTempDir dir_;
    SampleHost::TSampleHost host_;
};

// One installation per size (-1: the empty one), written when first asked for; only the current one is kept
// on disk (each holds some 100,000 files).
const SampleHost::TSampleHost& HostWith(int furniture)
{
    static std::unique_ptr<TBenchHost> current;
    static int currentSize = 0;
    if (!current || currentSize != furniture) {
        current.reset();
        current = std::make_unique<TBenchHost>(furniture);
        currentSize = furniture;
    }
    return current->Host();
}

// show: whether the window is shown and exposed too, or StartUp alone is timed.
// furniture < 0: the installation with no entries.
void RunStartUp(benchmark::State& state, bool show)
{
    const int furniture = static_cast<int>(state.range(0));
    const int expectedFurniture = std::max(0, furniture);
    const int expectedGadgets = furniture < 0 ? 0 : kGadgets;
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
        benchmark::DoNotOptimize(MainForm->FurnitureCount());
        state.PauseTiming();
        if (MainForm->FurnitureCount() != expectedFurniture || MainForm->GadgetCount() != expectedGadgets)
            state.SkipWithError("the lists are not complete");
        windows.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = expectedFurniture + expectedGadgets;
    state.SetComplexityN(expectedFurniture);
}

void BM_StartUpToShownWindow(benchmark::State& state)
{
    RunStartUp(state, true);
}

void BM_StartUpAlone(benchmark::State& state)
{
    RunStartUp(state, false);
}

// The baseline for the start-up goal: the main window with empty lists.
void BM_EmptyListsWindowShown(benchmark::State& state)
{
    RunStartUp(state, true);
}

// A plain Qt window of two empty lists and a combo box, created and shown.
void BM_PlainQtWindowShown(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QComboBox(window.get()));
        layout->addWidget(new QListWidget(window.get()));
        layout->addWidget(new QListWidget(window.get()));
        window->resize(800, 600);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window was not shown");
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PlainQtWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyListsWindowShown)->Arg(-1)->Unit(benchmark::kMillisecond);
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
    return Bench::RunWithApplication<QApplication>(argc, argv);
}
