// SPDX-License-Identifier: MIT
// The module's side: yamlscalar.cpp behind the plain interface.
#include "yamlmodule.h"
#include "yamlscalar.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// YamlScalar takes an initializer_list; a document's keys are at most this many deep here.
constexpr std::size_t kMaxKeys = 4;

// An initializer_list's length is fixed at compile time, so the run-time key count picks a case
// that spells the list out. Zero keys, or more than four, give 0, the same answer as a missing
// scalar. The outputs are written only when the result is 1.
int Scalar(const char* yml, std::size_t ymlSize, const char* const* keys, std::size_t keyCount, char** text,
    std::size_t* size)
{
    try {
        std::optional<std::string> found;
        const std::string_view document(yml, ymlSize);
        switch (keyCount) {
        case 1:
            found = Discovery::YamlScalar(document, { keys[0] });
            break;
        case 2:
            found = Discovery::YamlScalar(document, { keys[0], keys[1] });
            break;
        case 3:
            found = Discovery::YamlScalar(document, { keys[0], keys[1], keys[2] });
            break;
        case kMaxKeys:
            found = Discovery::YamlScalar(document, { keys[0], keys[1], keys[2], keys[3] });
            break;
        default:
            return 0;
        }
        if (!found)
            return 0;
        // One byte beyond size() takes the terminating NUL: "abc" allocates and copies 4 bytes,
        // while *size reports 3.
        char* copy = static_cast<char*>(std::malloc(found->size() + 1));
        if (!copy)
            return -1;
        std::memcpy(copy, found->data(), found->size() + 1);
        *text = copy;
        *size = found->size();
        return 1;
    } catch (const std::exception&) {
        return -1;
    }
}

void Free(char* text)
{
    // The text came from this module's malloc, so it goes back through the same module's free.
    std::free(text);
}

constexpr TZorvikYamlModule kModule { kZorvikYamlVersion, Scalar, Free };

} // namespace

// C linkage keeps the symbol's name unmangled, so that looking it up as kZorvikYamlModuleSymbol
// finds it.
extern "C" __attribute__((visibility("default"))) const TZorvikYamlModule* zorvik_yaml_module()
{
    return &kModule;
}
