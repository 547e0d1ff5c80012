// SPDX-License-Identifier: MIT
#pragma once

// One scalar of a YAML document, read with yaml-cpp (a complete parser with a nesting
// limit). zorvik-cli reads it through a module of its own (zorvik-yaml.so, yamlmodule.h),
// loaded only when it reads a manager's YAML file: the other programs link yamlscalar.cpp.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Discovery {

// The text of a non-empty scalar reached by keys (maps' keys) from the document's root;
// nothing when the text is broken or the scalar is not there.
std::optional<std::string> YamlScalar(std::string_view yml, std::initializer_list<const char*> keys);

} // namespace Discovery
