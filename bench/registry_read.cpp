// SPDX-License-Identifier: MIT
// One reading of the planner's furniture key per run, for hyperfine against grep -F of the
// key's section line in the same hive:
//   bench_registry_read --generate <prefix> <values> [larger]
//                                                      writes <prefix>/user.reg (larger:
//                                                      the shape of fewer, larger keys)
//   bench_registry_read <prefix> <values>              opens the key, reads every name
//                                                      and every text (the item list's work)
//   bench_registry_read --one <prefix>                 opens the key and reads one value
//   bench_registry_read --pad <prefix> [larger]        adds the generated hive's other keys
//                                                      to <prefix>/user.reg (about 20 MiB)
//   bench_registry_read --grow <prefix> <values>       adds values to the furniture key of
//                                                      <prefix>/user.reg
// Nothing but the registry accessor is linked, so the run is what any program pays to read
// a key: start, reading the file, finding the key, decoding its values.

#include "registry_hive.h"

#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

int ReadEveryValue(const char* prefix, unsigned expected)
{
    Platform::TRegistry registry(Platform::TWinePrefix { prefix });
    if (!registry.OpenKeyReadOnly(Bench::kRegistryBenchKey))
        return 1;
    std::vector<std::string> names;
    registry.GetValueNames(names);
    std::size_t textBytes = 0;
    for (const auto& name : names)
        textBytes += registry.ReadString(name).size();
    return names.size() == expected && textBytes > 0 ? 0 : 1;
}

int ReadOneValue(const char* prefix)
{
    Platform::TRegistry registry(Platform::TWinePrefix { prefix });
    if (!registry.OpenKeyReadOnly(Bench::kRegistryBenchKey))
        return 1;
    return registry.ReadString(Bench::RegistryBenchValueName(150)).empty() ? 1 : 0;
}

unsigned Count(const char* text)
{
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

} // namespace

int main(int argc, char** argv)
{
    const auto shape = [&](int at) {
        return argc > at && std::string_view(argv[at]) == "larger" ? Bench::THiveShape::FewerLargerKeys
                                                                   : Bench::THiveShape::ManyKeys;
    };
    if ((argc == 4 || argc == 5) && std::string_view(argv[1]) == "--generate") {
        Bench::WriteRegistryBenchHive(argv[2], Count(argv[3]), shape(4));
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "--pad")
        return Bench::PadHiveWithRegistryBenchKeys(argv[2], shape(3)) ? 0 : 1;
    if (argc == 4 && std::string_view(argv[1]) == "--grow")
        return Bench::GrowFurnitureKey(argv[2], Count(argv[3])) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "--one")
        return ReadOneValue(argv[2]);
    if (argc == 3)
        return ReadEveryValue(argv[1], Count(argv[2]));
    std::fprintf(stderr,
        "usage: %s --generate <prefix> <values> [larger] | <prefix> <values> | --one <prefix> | --pad "
        "<prefix> "
        "[larger] | --grow <prefix> <values>\n",
        argv[0]);
    return 2;
}
