// SPDX-License-Identifier: MIT
// YamlScalar through the module (yamlmodule.h), loaded on the first YAML file read: in
// place of yamlscalar.cpp for a program that should not load yaml-cpp unless it reads one
// (zorvik_yaml_client).
#include "privatemodule.h"
#include "yamlmodule.h"
#include "yamlscalar.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace Discovery {

namespace {

const TZorvikYamlModule& Module()
{
    static const TZorvikYamlModule* module = [] {
        using TEntry = const TZorvikYamlModule* (*)();
        const auto entry = reinterpret_cast<TEntry>(
            Platform::PrivateModuleSymbol(kZorvikYamlModuleFile, kZorvikYamlModuleSymbol));
        const TZorvikYamlModule* found = entry();
        if (!found || found->Version != kZorvikYamlVersion)
            throw Platform::EPrivateModule(Platform::EPrivateModule::TKind::Foreign,
                Platform::PrivateModuleFile(kZorvikYamlModuleFile), "");
        return found;
    }();
    return *module;
}

} // namespace

std::optional<std::string> YamlScalar(std::string_view yml, std::initializer_list<const char*> keys)
{
    const TZorvikYamlModule& module = Module();
    const std::vector<const char*> path(keys);
    char* text = nullptr;
    std::size_t size = 0;
    const int found = module.Scalar(yml.data(), yml.size(), path.data(), path.size(), &text, &size);
    if (found < 0)
        throw std::bad_alloc();
    if (found == 0)
        return std::nullopt;
    const std::unique_ptr<char, void (*)(char*)> owned(text, module.Free);
    return std::string(text, size);
}

} // namespace Discovery
