// SPDX-License-Identifier: MIT
// Arbitrary bytes as a Wine manager's data file: Steam's VDF files (parsed by hand) and
// the YAML files of Lutris and Bottles. Every reader must return, never crash or hang,
// and give only what the text holds.

#include "managerfiles.h"
#include "vdf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto nodes = Discovery::Vdf::Parse(text)) {
        // A well-formed text holds at least as many bytes as its keys and values.
        std::size_t bytes = 0;
        for (const auto& node : *nodes)
            bytes += node.Key.size() + node.Value.size();
        if (bytes > size)
            std::abort();
    }
    for (const auto& path : Discovery::SteamLibraryPaths(text))
        if (path.string().size() > size)
            std::abort();
    if (const auto name = Discovery::SteamAppName(text); name && name->size() > size)
        std::abort();
    (void)Discovery::LutrisGamePrefix(text);
    (void)Discovery::BottleName(text);
    (void)Discovery::BottlesCustomPath(text);
    return 0;
}
