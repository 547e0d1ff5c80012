// SPDX-License-Identifier: MIT
#include "hostdirectories.h"

#include "registry.h"

#include <string>

namespace Host {

namespace {

void AppendBackslash(std::string& dir)
{
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
}

} // namespace

THostDirectories ReadDirectories(const Platform::TWinePrefix& prefix)
{
    THostDirectories found;
    Platform::TRegistry registry(prefix);
    if (!registry.OpenKeyReadOnly(kDirectoriesKey))
        return {};
    try {
        if (!registry.ValueExists("PathName"))
            return {};
        registry.ReadString("PathName");
        // An empty directory has no last character to end in a backslash, and every path
        // built on it would name nothing: it counts as missing.
        if (!registry.ValueExists("ImportUNI"))
            return {};
        found.ImportDir = registry.ReadString("ImportUNI");
        if (found.ImportDir.empty())
            return {};
        if (!registry.ValueExists("Agency"))
            return {};
        found.AgencyDir = registry.ReadString("Agency");
        if (found.AgencyDir.empty())
            return {};
    } catch (const Platform::ERegistryError&) {
        // A value that is not text ends the reading; what was read before still counts.
    }
    // Every later path is built by concatenation, so a directory read before a failed
    // value gets its backslash too.
    AppendBackslash(found.AgencyDir);
    AppendBackslash(found.ImportDir);
    found.NoInstallation = false;
    return found;
}

} // namespace Host
