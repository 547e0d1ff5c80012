// SPDX-License-Identifier: MIT
#pragma once

// YamlScalar as a module of its own (zorvik-yaml.so, linked to yaml-cpp), behind a plain C
// interface.

#include <cstddef>
#include <cstdint>

extern "C" {

struct TZorvikYamlModule {
    std::uint32_t Version; // kZorvikYamlVersion
    // 1 with the scalar's text in *text (malloc'd, *size bytes, for Free), 0 when there is
    // none, -1 when there is no room.
    int (*Scalar)(const char* yml, std::size_t ymlSize, const char* const* keys, std::size_t keyCount,
        char** text, std::size_t* size);
    void (*Free)(char* text);
};

// The module's one exported symbol.
const TZorvikYamlModule* zorvik_yaml_module();
}

inline constexpr std::uint32_t kZorvikYamlVersion = 1;
inline constexpr const char* kZorvikYamlModuleFile = "zorvik-yaml.so";
inline constexpr const char* kZorvikYamlModuleSymbol = "zorvik_yaml_module";
