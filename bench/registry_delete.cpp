// SPDX-License-Identifier: MIT
// The registry step of a deletion, one per run, for hyperfine against a plain write and
// fsync of a file of the hive's size (dd conv=fsync; bench/registry_delete_compare.sh):
//   bench_registry_delete --generate <prefix>   writes <prefix>/user.reg (about 20 MiB, the
//                                               planner's furniture key of 300 values)
//   bench_registry_delete <prefix> <item>       keeps the value's lines for the restore
//                                               bundle, then deletes the value, as a
//                                               deletion does
// Each run needs the hive as generated: the comparison copies it back before each run.

#include "registry_hive.h"

#include "fileops.h"
#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr unsigned kItems = 300;

int DeleteOne(const char* prefixPath, unsigned item)
{
    const Platform::TWinePrefix prefix { prefixPath };
    const std::string name = Bench::RegistryBenchValueName(item);
    std::string lines;
    const Platform::TFileSystem fileSystem(prefix);
    const auto result = fileSystem.DeleteRegistryValueKeepingLines(
        Bench::kRegistryBenchKey, name, [&](std::string_view kept) { lines = kept; });
    return result == Platform::TValueRemoval::Removed && !lines.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--generate") {
        Bench::WriteRegistryBenchHive(argv[2], kItems);
        return 0;
    }
    if (argc == 3)
        return DeleteOne(argv[1], static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) % kItems);
    std::fprintf(stderr, "usage: %s --generate <prefix> | <prefix> <item>\n", argv[0]);
    return 2;
}
