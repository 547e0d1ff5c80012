// SPDX-License-Identifier: MIT
#pragma once

// Modules of the program's own (shared objects in its install folder), loaded the first
// time a feature needs them: a program whose run needs none of them loads none of their
// libraries. Linux only.

#include <cstdint>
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

// The table of functions a module hands out: its entry point `symbol` takes no arguments
// and returns the table, whose Version field must be `version`. Looked up once per table
// type and kept; EPrivateModule when the module cannot be loaded, lacks the symbol
// (Foreign) or is of another build (Foreign).
template <typename TTable>
const TTable& PrivateModuleTable(const char* module, const char* symbol, std::uint32_t version)
{
    static const TTable* const table = [&] {
        using TEntry = const TTable* (*)();
        const auto entry = reinterpret_cast<TEntry>(PrivateModuleSymbol(module, symbol));
        const TTable* found = entry();
        if (!found || found->Version != version)
            throw EPrivateModule(EPrivateModule::TKind::Foreign, PrivateModuleFile(module), "");
        return found;
    }();
    return *table;
}

} // namespace Platform
