// SPDX-License-Identifier: MIT
#pragma once

// Modules of the program's own (shared objects in its install folder), loaded the first
// time a feature needs them: a program whose run needs none of them loads none of their
// libraries. Linux only.

#include <string>

namespace Platform {

// The folder the modules are in: the one built in, relative to the running program's own
// folder (/proc/self/exe).
std::string PrivateModuleFolder();

// The address of symbol in module (a file name in PrivateModuleFolder()), the module
// loaded once per process and kept. A std::runtime_error naming the file when the module
// or the symbol is missing.
void* PrivateModuleSymbol(const char* module, const char* symbol);

} // namespace Platform
