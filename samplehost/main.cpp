// SPDX-License-Identifier: MIT
// zorvik-samplehost <folder> [--scale N M F D] [--dotted-folders] [--no-installation]
// Writes a sample Plansmith installation (a Wine prefix) into <folder>.

#include "samplehost.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

int Usage()
{
    std::fprintf(stderr,
        "usage: zorvik-samplehost <folder> [--scale N M F D] [--dotted-folders] [--no-installation]\n"
        "  N furniture entries, M gadgets, F files in D folders below the Agency directory\n");
    return 2;
}

bool ParseCount(const char* text, int& value)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, and a tail as in "12x" leaves end short of the NUL.
    // The upper bound also catches strtol's clamped result on overflow and keeps the cast to int
    // exact.
    if (end == text || *end != '\0' || n < 0 || n > 10'000'000)
        return false;
    value = static_cast<int>(n);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    SampleHost::TSampleOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-installation") {
            options.WithInstallation = false;
        } else if (arg == "--dotted-folders") {
            options.DottedFolders = true;
        } else if (arg == "--scale") {
            if (i + 4 >= argc || !ParseCount(argv[i + 1], options.ScaleFurniture)
                || !ParseCount(argv[i + 2], options.ScaleGadgets)
                || !ParseCount(argv[i + 3], options.ScaleFiles)
                || !ParseCount(argv[i + 4], options.ScaleFolders))
                return Usage();
            i += 4;
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty())
        return Usage();

    try {
        const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(folder, options);
        std::size_t furniture = 0;
        for (const auto& item : host.Items)
            furniture += item.Kind == SampleHost::TItemKind::Furniture ? 1 : 0;
        std::printf("Wine prefix:  %s\n", host.Root.c_str());
        std::printf("installation: %s\n", host.HasInstallation ? "registered" : "not registered");
        std::printf("import:       %s\n", host.ImportDir.c_str());
        std::printf("agency:       %s\n", host.AgencyDir.c_str());
        std::printf("items:        %zu furniture, %zu gadgets\n", furniture, host.Items.size() - furniture);
        std::printf("files:        %zu\n", host.FileCount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorvik-samplehost: %s\n", e.what());
        return 1;
    }
    return 0;
}
