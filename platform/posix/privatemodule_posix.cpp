// SPDX-License-Identifier: MIT
#include "privatemodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#ifndef ZORVIK_MODULE_DIR
#error "ZORVIK_MODULE_DIR: the modules' folder relative to the program's"
#endif

namespace Platform {

namespace {

std::string OwnFolder()
{
    std::string path(4096, '\0');
    for (;;) {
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

std::string PrivateModuleFolder()
{
    return OwnFolder() + "/" + ZORVIK_MODULE_DIR;
}

void* PrivateModuleSymbol(const char* module, const char* symbol)
{
    static std::mutex guard;
    static std::map<std::string, void*> loaded;
    const std::lock_guard<std::mutex> lock(guard);
    void*& handle = loaded[module];
    const std::string file = PrivateModuleFolder() + "/" + module;
    if (!handle) {
        // Never closed: what it gives out stays valid for the process.
        handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            throw std::runtime_error("the module " + file + " cannot be loaded ("
                + (reason ? reason : "unknown") + "); reinstalling zorvik puts it back");
        }
    }
    ::dlerror();
    void* address = ::dlsym(handle, symbol);
    if (!address)
        throw std::runtime_error(
            "the module " + file + " lacks " + symbol + "; reinstalling zorvik mends it");
    return address;
}

} // namespace Platform
