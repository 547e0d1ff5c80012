// SPDX-License-Identifier: MIT
#pragma once

// The main of a benchmark program that needs a Qt application first (Qt's collation and
// plugins want a QCoreApplication, the window a QApplication): Google Benchmark's own
// main, the application made before it.

#include <benchmark/benchmark.h>

namespace Bench {

template <class TApplication> int RunWithApplication(int argc, char** argv)
{
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
