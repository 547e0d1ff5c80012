// SPDX-License-Identifier: MIT
// No wineserver on Windows: the registry is the system's own. What matters there is
// whether the planner runs, found by its processes (processprobe.h).
#include "wineserverprobe.h"

#include "backend.h"

#include "processprobe.h"

#include <mutex>
#include <string>

namespace Platform {

namespace {

std::mutex hostFolderMutex;
std::string hostFolder; // CP1252; empty: none given

} // namespace

TServerLocations::TServerLocations(std::filesystem::path tmpRoot)
    : TmpRoot(std::move(tmpRoot))
{
}

TServerLocations TServerLocations::FromEnvironment()
{
    return TServerLocations();
}

void SetHostProgramFolder(std::string_view folder)
{
    const std::lock_guard lock(hostFolderMutex);
    hostFolder = folder;
}

// The planner's folder is given once its directories are read, after a look made ahead
// would have begun.
bool Backend::ServerLookMayBeMadeAhead()
{
    return false;
}

bool Backend::LookForWineServer(const TWinePrefix&, const TServerLocations&)
{
    std::string folder;
    {
        const std::lock_guard lock(hostFolderMutex);
        folder = hostFolder;
    }
    return Win32::ProcessRunsInside(folder);
}

} // namespace Platform
