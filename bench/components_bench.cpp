// SPDX-License-Identifier: MIT
#include "components_benchpicture.h"
#include "ejpegerror.h"
#include "hostilepictures.h"
#include "tjpegimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

#include <sys/resource.h>

namespace {

// Times the JPEG decoder on one large ordinary picture at several scales, and on two hostile
// pictures that it has to refuse. main writes the ordinary picture to a temporary folder and reads
// it into the buffer held here before any benchmark runs, so file access stays out of the timings.
// The hostile pictures are built by their own benchmarks and go through RefuseJpeg, where a
// successful decode counts as an error.
QByteArray& BenchData()
{
    static QByteArray data;
    return data;
}

void BM_DecodeJpeg4000x3000(benchmark::State& state)
{
    const auto scale = static_cast<Components::TJPEGScale>(state.range(0));
    for (auto _ : state) {
        Components::TJPEGImage jpeg;
        jpeg.SetScale(scale);
        jpeg.LoadFromBytes(BenchData());
        benchmark::DoNotOptimize(jpeg.Image().constBits());
    }
    state.SetLabel("scale 1/" + std::to_string(Components::JpegScaleDenominator(scale)));
}
// Runs with 0, 1, 2 and 3, each cast straight to TJPEGScale, so the range has to follow that
// enum's values.
BENCHMARK(BM_DecodeJpeg4000x3000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The process's peak resident size so far, in MiB.
double PeakRssMiB()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 2048 becomes 2.0. The peak never falls, so it includes
    // benchmarks that ran earlier in the process.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Hostile previews: how long the decoder takes to refuse them, and the peak memory of the
// process by then (the goal: well under a second, no more than a normal picture costs).
void RefuseJpeg(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        Components::TJPEGImage jpeg;
        try {
            jpeg.LoadFromBytes(data);
            state.SkipWithError("the hostile picture decoded");
        } catch (const Components::EJPEGError&) {
        }
    }
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_RefuseJpegDeclaring65500x65500(benchmark::State& state)
{
    // Static, since the library may call this function several times while it settles the
    // iteration count.
    static const QByteArray data = QByteArray::fromStdString(SampleHost::JpegDeclaringSize(65500, 65500));
    RefuseJpeg(state, data);
}
BENCHMARK(BM_RefuseJpegDeclaring65500x65500)->Unit(benchmark::kMicrosecond);

void BM_RefuseJpeg4096x4096With20000Scans(benchmark::State& state)
{
    static const QByteArray data = QByteArray::fromStdString(SampleHost::JpegWithScans(4096, 4096, 20000));
    RefuseJpeg(state, data);
}
BENCHMARK(BM_RefuseJpeg4096x4096With20000Scans)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.jpg");
    if (!ComponentsBench::WriteBenchJpeg(file))
        return 1;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    BenchData() = in.readAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
