// SPDX-License-Identifier: MIT
#pragma once

// Modules of the program's own (shared objects in its install folder), loaded the first
// time a feature needs them: a program whose run needs none of them loads none of their
// libraries. Linux only.

#include <stdexcept>
#include <string>

namespace Platform {

// The folder the modules are in: the one built in, relative to the running program's own
// folder (/proc/self/exe).
std::string PrivateModuleFolder();

// A module that cannot be used: missing, unloadable, or of another build.
class EPrivateModule : public std::runtime_error {
public:
    enum class TKind { Unloadable, Foreign };
    EPrivateModule(TKind kind, std::string file, std::string reason);
    TKind Kind;
    std::string File; // the module's full path
    std::string Reason; // the loader's own words (Unloadable)
};

// The address of symbol in module (a file name in PrivateModuleFolder()), the module
// loaded once per process and kept. EPrivateModule when the module cannot be loaded
// (Unloadable) or lacks the symbol (Foreign).
void* PrivateModuleSymbol(const char* module, const char* symbol);

// The module's full path, for EPrivateModule.
std::string PrivateModuleFile(const char* module);

} // namespace Platform
