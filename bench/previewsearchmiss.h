// SPDX-License-Identifier: MIT
#pragma once

// One preview search that finds nothing in an Agency tree of 100,000 files (JPG\ then
// BMP\, the search's worst case): the wait a user already accepts at each selection, and
// so the yardstick other start-up work is measured against.

#include "previewlookup.h"

#include "samplehost.h"
#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Bench {

inline void PreviewSearchMiss(benchmark::State& state)
{
    TestSupport::TTempDir dir;
    SampleHost::TSampleOptions options;
    options.ScaleFurniture = 200;
    options.ScaleFiles = 100000;
    options.ScaleFolders = 400;
    const auto host = SampleHost::WriteSampleHost(dir.Path() / "prefix", options);
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(host.Root) };
    const std::string jpgDir = host.AgencyValue + "\\JPG\\";
    const std::string bmpDir = host.AgencyValue + "\\BMP\\";
    for (auto _ : state) {
        auto found = Catalogue::FindPreviewFile(fileSystem, jpgDir, "__fdlg_nirgends");
        found += Catalogue::FindPreviewFile(fileSystem, bmpDir, "__fdlg_nirgends");
        if (!found.empty())
            state.SkipWithError("found a file");
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = static_cast<double>(host.FileCount);
}

} // namespace Bench
