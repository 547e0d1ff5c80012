// SPDX-License-Identifier: MIT
#include "managerfiles.h"

#include "vdf.h"
#include "yamlscalar.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Discovery {

// Extracts library paths, names and prefixes from the text of the managers' data files, without
// touching the disk. The VDF readers walk the parsed blocks, the YAML ones look up a chain of
// keys, and the JSON one goes through the games. Values come back as written, neither resolved nor
// checked for existence or duplicates; TSearch does that.
std::vector<std::filesystem::path> SteamLibraryPaths(std::string_view vdf)
{
    std::vector<std::filesystem::path> paths;
    const auto nodes = Vdf::Parse(vdf);
    if (!nodes)
        return paths;
    for (const Vdf::TNode& top : *nodes) {
        if (!top.IsBlock)
            continue;
        for (const Vdf::TNode& library : top.Children) {
            if (!library.IsBlock) {
                // The older form: "1" "/path"; other plain entries ("contentstatsid") are no
                // libraries.
                if (!library.Key.empty() && library.Key.find_first_not_of("0123456789") == std::string::npos
                    && !library.Value.empty())
                    paths.emplace_back(library.Value);
                continue;
            }
            // The current form: a block "0" holding "path" "/mnt/games" yields /mnt/games,
            // whatever the block's own key is.
            const Vdf::TNode* path = library.Find("path");
            if (path && !path->IsBlock && !path->Value.empty())
                paths.emplace_back(path->Value);
        }
    }
    return paths;
}

std::optional<std::string> SteamAppName(std::string_view acf)
{
    const auto nodes = Vdf::Parse(acf);
    if (!nodes)
        return std::nullopt;
    for (const Vdf::TNode& top : *nodes) {
        if (!top.IsBlock)
            continue;
        // Only a direct child of a top block counts, and an empty name is passed over, so the
        // caller can fall back to the app id.
        const Vdf::TNode* name = top.Find("name");
        if (name && !name->IsBlock && !name->Value.empty())
            return name->Value;
    }
    return std::nullopt;
}

std::optional<std::string> LutrisGamePrefix(std::string_view yml)
{
    return YamlScalar(yml, { "game", "prefix" });
}

std::optional<std::string> BottleName(std::string_view yml)
{
    return YamlScalar(yml, { "Name" });
}

std::optional<std::string> BottlesCustomPath(std::string_view yml)
{
    return YamlScalar(yml, { "custom_bottles_path" });
}

std::vector<std::string> HeroicWinePrefixes(std::string_view json)
{
    std::vector<std::string> prefixes;
    // Heroic writes these files itself; a deeply nested one is not its, and the parser's
    // recursion is bounded by the file's size limit the caller applies.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json, nullptr, false);
    // With exceptions switched off, broken text parses to a discarded value, which is no object
    // and so ends here too.
    if (!document.is_object())
        return prefixes;
    for (const auto& [app, settings] : document.items()) {
        if (!settings.is_object())
            continue;
        const auto prefix = settings.find("winePrefix");
        // A game without a usable prefix is skipped alone; the others are still collected.
        if (prefix != settings.end() && prefix->is_string() && !prefix->get<std::string>().empty())
            prefixes.push_back(prefix->get<std::string>());
    }
    return prefixes;
}

} // namespace Discovery
