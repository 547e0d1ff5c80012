#include "hostdirectories.h"
#include "registry.h"
#include "textutil.h"

#include <cstdio>

// Until the main window is wired, report what the planner's registry says.
int main()
{
    const auto prefix = Platform::TWinePrefix::FromEnvironment();
    const auto dirs = Platform::ReadDirectories(prefix);
    if (dirs.NoInstallation) {
        std::printf("No installation found in %s\n", prefix.Root().c_str());
        return 0;
    }
    std::printf("Agency: %s\nImport: %s\n", Platform::Cp1252ToUtf8(dirs.AgencyDir).c_str(),
                Platform::Cp1252ToUtf8(dirs.ImportDir).c_str());
    for (const char* key : { Platform::kFurnitureKey, Platform::kGadgetsKey }) {
        Platform::TRegistry registry(prefix);
        if (!registry.OpenKeyReadOnly(key))
            continue;
        std::vector<std::string> names;
        registry.GetValueNames(names);
        std::printf("%s: %zu entries\n", key, names.size());
    }
    return 0;
}
