// SPDX-License-Identifier: MIT
#include "yamlscalar.h"

#include <yaml-cpp/yaml.h>

#include <exception>

namespace Discovery {

std::optional<std::string> YamlScalar(std::string_view yml, std::initializer_list<const char*> keys)
{
    try {
        YAML::Node node = YAML::Load(std::string(yml));
        for (const char* key : keys) {
            if (!node.IsMap())
                return std::nullopt;
            // Through a const node, so that a missing key is not added; reset() rebinds
            // where operator= would overwrite the node's content.
            const YAML::Node& map = node;
            const YAML::Node child = map[key];
            node.reset(child);
        }
        if (!node.IsScalar())
            return std::nullopt;
        std::string text = node.Scalar();
        if (text.empty())
            return std::nullopt;
        return text;
    } catch (const std::exception&) {
        // YAML::Exception for broken text, DeepRecursion for hostile nesting.
        return std::nullopt;
    }
}

} // namespace Discovery
