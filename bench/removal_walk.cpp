// SPDX-License-Identifier: MIT
// One tree walk per run, so hyperfine can compare it with find on the same tree.
//
//   bench_walk generate PREFIX          a Wine prefix whose C:\Agency\JPG\ holds 100,000
//                                       files in 2,000 folders
//   bench_walk delete PREFIX NAME...    DeleteFilesInTree over C:\Agency\JPG\ with the names
//   bench_walk search PREFIX NAME       DeleteFileInTree: the walk of a preview search

#include "assetdeletion.h"
#include "fileops.h"
#include "wineprefix.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTree = "C:\\Agency\\JPG\\";

int Generate(const std::filesystem::path& prefix)
{
    const auto tree = prefix / "drive_c" / "Agency" / "JPG";
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directories(tree);
    std::error_code ec;
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:", ec);
    // 40 folders of 49 subfolders each: 2,000 folders with 50 files apiece.
    int folders = 0;
    const auto fill = [&folders](const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        ++folders;
        for (int f = 0; f < 50; ++f) {
            const std::string name = (f % 2 ? "Textur_" : "__fdlg_Moebel") + std::to_string(folders) + "_"
                + std::to_string(f) + (f % 3 ? ".jpg" : ".bmp");
            std::ofstream(dir / name) << 'x';
        }
    };
    for (int top = 0; top < 40; ++top) {
        const auto topDir = tree / ("Katalog" + std::to_string(top));
        fill(topDir);
        for (int sub = 0; sub < 49; ++sub)
            fill(topDir / ("Gruppe" + std::to_string(sub)));
    }
    std::printf("%d folders, %d files\n", folders, folders * 50);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_walk generate|delete|search PREFIX [NAME...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path prefix = argv[2];
    if (mode == "generate")
        return Generate(prefix);
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(prefix) };
    std::vector<std::string> names(argv + 3, argv + argc);
    if (mode == "delete") {
        Removal::DeleteFilesInTree(fileSystem, kTree, names);
        return 0;
    }
    if (mode == "search" && names.size() == 1) {
        Removal::DeleteFileInTree(fileSystem, kTree, names.front());
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
