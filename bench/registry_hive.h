// SPDX-License-Identifier: MIT
#pragma once

// A generated 20 MiB hive shaped like the ones Wine writes, for the registry benchmarks:
// about 70,000 keys of zero to a dozen values (text, str(2), dword, long hex lists broken
// over continuation lines, default values, texts holding '[' and escaped quotes, key
// names with \x escapes), and near its end the planner's furniture key with a given
// number of values. A second shape, so that no figure holds for one layout alone: about
// 25,000 keys of up to 16 values with longer hex lists, the planner's key at 98 %
// of the file.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Bench {

// A path with single backslashes, as OpenKeyReadOnly is given it; the hive text doubles each one.
// GenerateRegistryBenchHive and PadHiveWithRegistryBenchKeys spell the section line out in
// literals of their own, so a change here has to be made there too.
inline constexpr const char* kRegistryBenchKey = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
inline constexpr std::size_t kRegistryBenchHiveBytes = std::size_t { 20 } << 20;

// The name of the furniture key's value number item.
inline std::string RegistryBenchValueName(unsigned item)
{
    // %05u is a minimum width: item 150 gives "Sessel00150:2", and even a ten-digit number needs
    // only 19 bytes with the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "Sessel%05u:2", item);
    return name;
}

enum class THiveShape {
    ManyKeys, // about 70,000 keys, the planner's key 64 KiB before the end
    FewerLargerKeys, // about 25,000 keys, the planner's key at 98 % of the file
};

inline std::string GenerateRegistryBenchHive(unsigned items, THiveShape shape = THiveShape::ManyKeys)
{
    const bool larger = shape == THiveShape::FewerLargerKeys;
    std::string hive = "WINE REGISTRY Version 2\n;; All keys relative to "
                       "\\\\User\\\\S-1-5-21-2905541262-1234567890-987654321-1000\n\n#arch=win64\n";
    hive.reserve(kRegistryBenchHiveBytes + items * 48u + (1u << 20));
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    char line[512];
    const auto appendKey = [&](unsigned key) {
        const unsigned seconds = 1797900000u + key % 86400u;
        switch (next(6)) {
        case 0:
            std::snprintf(line, sizeof line, "\n[Software\\\\Classes\\\\.ext%05u\\\\OpenWithProgids] %u\n",
                key, seconds);
            break;
        case 1:
            std::snprintf(line, sizeof line,
                "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\MountPoints2\\\\{%08X-"
                "%04X-11D0-A0F0-00A0C91E6BF6}] %u\n",
                key * 2654435761u, key % 65536u, seconds);
            break;
        case 2:
            std::snprintf(
                line, sizeof line, "\n[Software\\\\Wine\\\\Fonts\\\\\\x5fae\\x8f6f%05u] %u\n", key, seconds);
            break;
        case 3:
            std::snprintf(
                line, sizeof line, "\n[Control Panel\\\\Desktop\\\\WindowMetrics%05u] %u\n", key, seconds);
            break;
        default:
            std::snprintf(line, sizeof line, "\n[Software\\\\Vendor%03u\\\\Product%02u\\\\Settings%05u] %u\n",
                key % 997u, key % 13u, key, seconds);
            break;
        }
        hive += line;
        std::snprintf(line, sizeof line, "#time=1dd91b0%09x\n", key * 40503u);
        hive += line;
        const unsigned values = larger ? next(17) : next(13);
        for (unsigned v = 0; v < values; ++v) {
            switch (next(20)) {
            case 0:
                std::snprintf(line, sizeof line, "@=\"Default %05u\"\n", key);
                hive += line;
                break;
            case 1:
            case 2:
                std::snprintf(line, sizeof line, "\"Count%02u\"=dword:%08x\n", v, key * 7u + v);
                hive += line;
                break;
            case 3:
            case 4: {
                std::snprintf(line, sizeof line, "\"Blob%02u\"=hex:", v);
                hive += line;
                const unsigned bytes = larger ? 32 + next(300) : 16 + next(180);
                std::size_t column = 10;
                for (unsigned b = 0; b < bytes; ++b) {
                    std::snprintf(
                        line, sizeof line, "%02x%s", (key + b * 31u) & 0xFFu, b + 1 < bytes ? "," : "");
                    hive += line;
                    column += 3;
                    if (column > 76 && b + 1 < bytes) {
                        hive += "\\\n  ";
                        column = 2;
                    }
                }
                hive += '\n';
                break;
            }
            case 5:
                std::snprintf(line, sizeof line,
                    "\"Path%02u\"=str(2):\"%%SystemRoot%%\\\\system32\\\\vendor%05u.dll\"\n", v, key);
                hive += line;
                break;
            case 6:
                std::snprintf(
                    line, sizeof line, "\"Filter%02u\"=\"[*.dat] \\\"Dateien %05u\\\" [alle]\"\n", v, key);
                hive += line;
                break;
            default:
                std::snprintf(line, sizeof line,
                    "\"Value%02u\"=\"C:\\\\Programme\\\\Vendor%03u\\\\Datei%05u.dat\"\n", v, key % 997u, key);
                hive += line;
                break;
            }
        }
    };
    // After the planner's key: 64 KiB of keys, or 2 % of the file.
    const std::size_t tail = larger ? kRegistryBenchHiveBytes / 50 : std::size_t { 64 } << 10;
    unsigned key = 0;
    while (hive.size() < kRegistryBenchHiveBytes - tail)
        appendKey(key++);
    hive += "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2] 1797901486\n#time=1dd91b06f952564\n";
    for (unsigned item = 0; item < items; ++item) {
        std::snprintf(line, sizeof line, "\"%s\"=\"Sessel %05u \\xc4 \\x20ac\"\n",
            RegistryBenchValueName(item).c_str(), item);
        hive += line;
    }
    const std::size_t keyEnd = hive.size();
    while (hive.size() < keyEnd + tail)
        appendKey(key++);
    return hive;
}

inline void WriteRegistryBenchHive(
    const std::filesystem::path& prefix, unsigned items, THiveShape shape = THiveShape::ManyKeys)
{
    std::filesystem::create_directories(prefix);
    std::ofstream(prefix / "user.reg", std::ios::binary) << GenerateRegistryBenchHive(items, shape);
}

// Gives the hive in prefix the other keys of the generated one (all but its header lines and
// the planner's key), before its own first key: the size of a long-used prefix's hive, the
// prefix's own keys read as before.
inline bool PadHiveWithRegistryBenchKeys(
    const std::filesystem::path& prefix, THiveShape shape = THiveShape::ManyKeys)
{
    const std::filesystem::path file = prefix / "user.reg";
    std::string own;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        own.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t ownFirst = own.find("\n[");
    if (ownFirst == std::string::npos)
        return false;
    const std::string generated = GenerateRegistryBenchHive(0, shape);
    const std::size_t first = generated.find("\n[");
    const std::size_t planner = generated.find("\n[Software\\\\vinta\\\\Plansmith");
    const std::size_t afterPlanner = generated.find("\n[", planner + 1);
    std::string padded = own.substr(0, ownFirst);
    padded.append(generated, first, planner - first);
    padded.append(generated, afterPlanner, std::string::npos);
    padded.append(own, ownFirst, std::string::npos);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << padded;
    return true;
}

// Gives the planner's furniture key in prefix's hive items more values (names and texts
// as in the generated hive, numbered on from the key's size), its section made at the
// end when there is none: a hive whose size is mostly that one key.
inline bool GrowFurnitureKey(const std::filesystem::path& prefix, unsigned items)
{
    const std::filesystem::path file = prefix / "user.reg";
    std::string hive;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        hive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string section = "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]";
    std::size_t at = hive.find(section);
    if (at == std::string::npos) {
        if (!hive.empty() && hive.back() != '\n')
            hive += '\n';
        hive += section.substr(1) + " 1797901486\n";
        at = hive.size();
    } else {
        // After the section line and its option lines ("#time=").
        do {
            at = hive.find('\n', at + 1);
            at = at == std::string::npos ? hive.size() : at + 1;
        } while (at < hive.size() && hive[at] == '#');
        at = at < hive.size() ? at : hive.size();
    }
    std::string values;
    values.reserve(items * 48u);
    char line[128];
    for (unsigned item = 0; item < items; ++item) {
        std::snprintf(line, sizeof line, "\"Grown%07u:2\"=\"Sessel %07u \\xc4 \\x20ac\"\n", item, item);
        values += line;
    }
    hive.insert(at, values);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << hive;
    return true;
}

} // namespace Bench
