// SPDX-License-Identifier: MIT
#include "privatemodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#ifndef ZORVIK_MODULE_DIR
#error "ZORVIK_MODULE_DIR: the modules' folder relative to the program's"
#endif

namespace Platform {

namespace {

// Loads the program's own modules and hands out symbols from them. PrivateModuleSymbol derives a
// full path from the running executable's folder, so neither the working directory nor the
// loader's search path decides what is loaded; it keeps one handle per module and looks the symbol
// up on each call. EPrivateModule tells a module that will not load from one without the symbol.
std::string OwnFolder()
{
    std::string path(4096, '\0');
    for (;;) {
        // readlink neither ends the text with a null nor reports a cut, so a result that fills the
        // buffer is read again into twice the size: 4096, then 8192.
        const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
        if (got < 0)
            throw std::runtime_error("the program's own folder is unknown (/proc/self/exe cannot be read)");
        if (static_cast<std::size_t>(got) < path.size()) {
            path.resize(static_cast<std::size_t>(got));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

EPrivateModule::EPrivateModule(TKind kind, std::string file, std::string reason)
    : std::runtime_error(kind == TKind::Unloadable
            ? "the module " + file + " cannot be loaded: " + reason
            : "the module " + file + " belongs to another build of zorvik")
    , Kind(kind)
    , File(std::move(file))
    , Reason(std::move(reason))
{
}

std::string PrivateModuleFolder()
{
    // Normalised as text only: "/opt/z/bin" with "../lib" gives "/opt/z/lib".
    return (std::filesystem::path(OwnFolder()) / ZORVIK_MODULE_DIR).lexically_normal().string();
}

std::string PrivateModuleFile(const char* module)
{
    return PrivateModuleFolder() + "/" + module;
}

void* PrivateModuleSymbol(const char* module, const char* symbol)
{
    static std::mutex guard;
    static std::map<std::string, void*> loaded;
    const std::lock_guard<std::mutex> lock(guard);
    // A reference into the map, so the handle stored below is kept; after a failed load it stays
    // null and the next call tries again.
    void*& handle = loaded[module];
    const std::string file = PrivateModuleFile(module);
    if (!handle) {
        // Never closed: what it gives out stays valid for the process.
        handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            std::string reason = error ? error : "unknown";
            // The loader names the file first: it is in the message already.
            if (reason.starts_with(file + ": "))
                reason.erase(0, file.size() + 2);
            throw EPrivateModule(EPrivateModule::TKind::Unloadable, file, std::move(reason));
        }
    }
    ::dlerror();
    void* address = ::dlsym(handle, symbol);
    // The module loaded but lacks the symbol, which is taken as the mark of another build.
    if (!address)
        throw EPrivateModule(EPrivateModule::TKind::Foreign, file, "");
    return address;
}

} // namespace Platform
