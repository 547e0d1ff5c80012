#include "components_benchpicture.h"
#include "tjpegimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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
BENCHMARK(BM_DecodeJpeg4000x3000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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
