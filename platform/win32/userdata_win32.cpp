// SPDX-License-Identifier: MIT
#include "userdata.h"

#include "widestring.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>

namespace Platform {

// Asks the shell for the user's local application data folder and returns the Zorvik folder below
// it without creating it; throws when the shell gives no path.
std::filesystem::path UserDataFolder()
{
    wchar_t* folder = nullptr;
    // KF_FLAG_DONT_VERIFY: the path as configured, even before the folder exists.
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder);
    std::wstring path;
    if (SUCCEEDED(result) && folder)
        path = folder;
    // The shell's buffer must be freed even when the call failed, hence before the throw; null is
    // allowed.
    CoTaskMemFree(folder);
    if (path.empty())
        throw std::runtime_error("The local application data folder is unknown: "
            + Win32::ErrorText(static_cast<unsigned long>(result)));
    return std::filesystem::path(path) / L"Zorvik";
}

} // namespace Platform
