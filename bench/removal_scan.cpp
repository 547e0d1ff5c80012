// SPDX-License-Identifier: MIT
// One script scan per run, so hyperfine can compare it with cat over the same files.
//
//   bench_scan generate PREFIX        C:\Import\ with 2,000 candidate script files (49 MiB,
//                                     about 197,000 blocks, CR LF, a few 100 KB lines); the
//                                     block "Katalog7_3" stands among others in one file
//   bench_scan scan PREFIX NAME       ScanScripts for the block name; a file the scan
//                                     rewrites is put back afterwards for the next run
//   bench_scan reference PREFIX NAME  the same with the plain scan the tests hold the
//                                     scan against (every block of every file parsed)

#include "referencescan.h"
#include "scriptfolder.h"
#include "scriptscan.h"

#include "fileops.h"
#include "wineprefix.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* kImport = "C:\\Import\\";

int Generate(const std::filesystem::path& prefix)
{
    std::filesystem::create_directories(prefix / "dosdevices");
    const auto import = prefix / "drive_c" / "Import";
    std::filesystem::create_directories(import);
    std::error_code ec;
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:", ec);
    const Bench::TScriptFolder folder = Bench::WriteScriptFolder(import, true);
    std::printf(
        "%zu bytes, %zu blocks in 2000 files below %s\n", folder.Bytes, folder.Blocks, import.c_str());
    return 0;
}

int Scan(const std::filesystem::path& prefix, const std::string& name, bool reference)
{
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(prefix) };
    // A hit rewrites its file: the run works on the file's copy and puts the original back.
    const auto file = prefix / "drive_c" / "Import" / "Katalog{7}.uni";
    const std::string original = Platform::ReadFileBytes(file);
    Removal::TAssetLists lists;
    const Removal::TScanResult result = reference
        ? Removal::Reference::ScanScripts(fileSystem, kImport, name, lists, [] {})
        : Removal::ScanScripts(fileSystem, kImport, name, lists, [] {});
    if (Platform::ReadFileBytes(file) != original)
        std::ofstream(file, std::ios::binary) << original;
    return static_cast<int>(result) == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "generate")
        return Generate(argv[2]);
    if (argc == 4 && (std::string(argv[1]) == "scan" || std::string(argv[1]) == "reference"))
        return Scan(argv[2], argv[3], std::string(argv[1]) == "reference");
    std::fprintf(stderr, "usage: bench_scan generate PREFIX | scan|reference PREFIX NAME\n");
    return 2;
}
