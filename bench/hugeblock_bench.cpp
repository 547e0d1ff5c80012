// SPDX-License-Identifier: MIT
// One block with millions of surface references (5.5 million by default, 100,000 distinct
// names, a tenth of them with a file in Srf\): its plan and its deletion, each in a child
// process of its own so that the child's peak memory is the operation's alone, beside
// what they are held against: reading the script once (as cat does) and one walk of the
// Agency trees. The script's size is reported for the memory bound.

#include "deleteworkflow.h"
#include "deletionplan.h"

#include "samplehost.h"
#include "silentdeletewindow.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reference i uses name i % kDistinctNames, so with 100,000 names each name is referenced 55 times
// in the block.
constexpr long kReferences = 5'500'000;
// Keep this a multiple of ten: AddHugeBlock makes a file for every tenth name, and
// BM_PlanHugeBlock expects exactly kDistinctNames / 10 of them, here 10,000.
constexpr int kDistinctNames = 100'000;

// Owns the whole tree below Folder and removes it when destroyed. A copy's destructor would remove
// the same tree, so the one instance is held by pointer and handed out by reference.
struct TInstallation {
    fs::path Folder;
    fs::path Template; // the prefix as made, copied afresh before each deletion
    fs::path Prefix;
    fs::path Script;
    SampleHost::TSampleHost Host;
    ~TInstallation() { fs::remove_all(Folder); }
};

// Writes a script with two blocks, a small one and the huge one, then the Agency files its names
// refer to, then the registry value that lists the item. It works on the template, so every later
// copy holds all three.
void AddHugeBlock(const SampleHost::TSampleHost& host, fs::path& script)
{
    script = host.ImportDir / "Ostrel{Riesig}.uni";
    std::ofstream out(script, std::ios::binary);
    out << "function "
           "furnKlein(px)\r\n{\r\n\tfurnsetmat(__furntex(\"klein.jpg\"),\"klein\",0,0);\r\nfurnend();\r\n\r\n"
        << "function furnRiesig (px, py, pz, rot)\r\n{\r\n";
    std::string chunk;
    for (long i = 0; i < kReferences; ++i) {
        // For example, i = 100,007 gives the name s7 again.
        chunk += "__furntex(\"\"),\"s" + std::to_string(i % kDistinctNames) + "\",0);\r\n";
        // Written out in pieces of about 1 MiB, so the parent never holds the whole script in
        // memory.
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk << "furnend();\r\n";
    fs::create_directories(host.AgencyDir / "Srf");
    // Makes s0, s10, s20 and so on up to s99990. The other nine tenths of the names stay
    // references without a file.
    for (int i = 0; i < kDistinctNames; i += 10)
        std::ofstream(host.AgencyDir / "Srf" / ("s" + std::to_string(i) + ".srf")) << "x";
    // The item's value, right below the furniture key's header and time lines.
    std::ifstream in(host.UserHive, std::ios::binary);
    // The hive is read in full before the same path is reopened with trunc, which empties it.
    std::string hive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t key = hive.find("[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]");
    // Finds the key first, then the first time line after it, then the start of the line below. A
    // search from the top of the file would hit the time line of some earlier key.
    const std::size_t at = hive.find('\n', hive.find("#time=", key)) + 1;
    hive.insert(at, "\"Riesig\"=\"Riesig\"\n");
    std::ofstream(host.UserHive, std::ios::binary | std::ios::trunc) << hive;
}

const TInstallation& Installation()
{
    // Built at the first call. The benchmarks call this before they fork, so the child inherits a
    // finished installation and its making is not part of the measured time.
    static const std::unique_ptr<TInstallation> installation = [] {
        auto made = std::make_unique<TInstallation>();
        made->Folder = fs::temp_directory_path() / ("zorvik-bench-hugeblock-" + std::to_string(::getpid()));
        made->Template = made->Folder / "template";
        made->Prefix = made->Folder / "prefix";
        made->Host = SampleHost::WriteSampleHost(made->Template);
        AddHugeBlock(made->Host, made->Script);
        return made;
    }();
    return *installation;
}

// Undoes the previous deletion: drops the used prefix and its bundles, then copies the template
// again. On the first round neither folder exists, which remove_all accepts.
void FreshPrefix(const TInstallation& installation)
{
    fs::remove_all(installation.Prefix);
    fs::remove_all(installation.Folder / "data");
    fs::copy(installation.Template, installation.Prefix,
        fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The names match the block furnRiesig and the value AddHugeBlock wrote to the hive. BundleRoot is
// left unset here; only the deletion fills it in.
Removal::TDeleteRequest Request(const TInstallation& installation)
{
    Removal::TDeleteRequest request;
    request.Kind = Removal::TItemKind::Furniture;
    request.BlockName = "Riesig";
    request.ValueName = "Riesig";
    request.DisplayText = "Riesig";
    request.AgencyDir = installation.Host.AgencyValue + "\\";
    request.ImportDir = installation.Host.ImportValue + "\\";
    return request;
}

// Runs op in a child and reports its wall time and the child's peak memory.
template <typename TOp> void InChild(benchmark::State& state, TOp op)
{
    long peakKb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        // The child leaves by _exit, which runs no static destructors. A normal exit would destroy
        // the inherited TInstallation and remove the folder the parent still needs.
        if (child == 0)
            ::_exit(op() ? 0 : 1);
        int status = 0;
        // wait4 reports the usage of this one child, whereas getrusage with RUSAGE_CHILDREN would
        // give the largest of all children waited for so far.
        struct rusage usage { };
        ::wait4(child, &status, 0, &usage);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the operation failed");
        state.SetIterationTime(took.count());
        // Linux gives ru_maxrss in KiB, hence the division by 1024 below. The highest of the
        // iterations is kept.
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    const double scriptMb = static_cast<double>(fs::file_size(Installation().Script)) / (1 << 20);
    state.counters["scriptMB"] = scriptMb;
    state.counters["peakMB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peakPerScript"] = static_cast<double>(peakKb) / 1024 / scriptMb;
}

// The script read once in pieces of 128 KiB, as cat reads it.
void BM_ReadScriptOnce(benchmark::State& state)
{
    const TInstallation& installation = Installation();
    InChild(state, [&] {
        std::ifstream in(installation.Script, std::ios::binary);
        std::string buffer(128 * 1024, '\0');
        std::size_t total = 0;
        // The last, short read sets the stream's fail state but still delivers bytes, so gcount
        // decides. A file of 300 KiB gives 128, 128 and 44 KiB, then a read of zero ends the loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::size_t>(in.gcount());
        return total > 0;
    });
}
BENCHMARK(BM_ReadScriptOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Every entry below the Agency folder, once, as find lists them.
void BM_WalkAgencyOnce(benchmark::State& state)
{
    const TInstallation& installation = Installation();
    InChild(state, [&] {
        std::size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(installation.Host.AgencyDir); it != fs::end(it); ++it)
            ++entries;
        return entries > 0;
    });
}
BENCHMARK(BM_WalkAgencyOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanHugeBlock(benchmark::State& state)
{
    const TInstallation& installation = Installation();
    // Plans on the template itself, without a copy. Planning must therefore change nothing there,
    // as the deletion's copies are taken from it.
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(installation.Template) };
    InChild(state, [&] {
        Removal::TPlanRecorder recorder(fileSystem);
        const Removal::TDeletionPlan plan = Removal::PlanDeletion(recorder, Request(installation));
        // The 5.5 million references must come down to the 10,000 distinct files that exist; a
        // different count makes the child exit with 1 and the benchmark report an error.
        return plan.FilesOf(Removal::TPlannedAssetKind::Surface) == kDistinctNames / 10;
    });
}
BENCHMARK(BM_PlanHugeBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Has its own loop instead of using InChild, because each deletion consumes its prefix and a fresh
// one must be copied before the clock starts.
void BM_DeleteHugeBlock(benchmark::State& state)
{
    const TInstallation& installation = Installation();
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(installation.Prefix) };
    Removal::TDeleteRequest request = Request(installation);
    // Lies beside the prefix, below the data folder that FreshPrefix clears, so no bundle from an
    // earlier round remains.
    request.BundleRoot = installation.Folder / "data" / "deleted";
    long peakKb = 0;
    double scriptMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshPrefix(installation);
        state.ResumeTiming();
        // The clock starts after the copy, and with UseManualTime only this span is reported, fork
        // and child exit included.
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            TestSupport::TSilentDeleteWindow window;
            const Removal::TDeleteOutcome outcome = Removal::RunDeleteWorkflow(
                window, fileSystem, request, Removal::TDeleteTexts {}, [] { return false; });
            ::_exit(outcome == Removal::TDeleteOutcome::Deleted ? 0 : 1);
        }
        int status = 0;
        struct rusage usage { };
        ::wait4(child, &status, 0, &usage);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the deletion failed");
        state.SetIterationTime(took.count());
        peakKb = std::max(peakKb, usage.ru_maxrss);
        // Measures the template's script, which still holds the block after the deletion has
        // changed the copy.
        scriptMb = static_cast<double>(fs::file_size(installation.Script)) / (1 << 20);
    }
    state.counters["scriptMB"] = scriptMb;
    state.counters["peakMB"] = static_cast<double>(peakKb) / 1024;
    state.counters["peakPerScript"] = static_cast<double>(peakKb) / 1024 / scriptMb;
}
BENCHMARK(BM_DeleteHugeBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
