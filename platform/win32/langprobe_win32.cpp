// SPDX-License-Identifier: MIT
// The language facts on Windows: the version query's platform id and, as the languages of
// the system library's version resource, English and the user's interface language.
#include "langprobe.h"

#include <windows.h>

namespace Platform {

namespace {

class TUserInterfaceLanguageSource final : public TLanguageSource {
public:
    std::optional<std::uint32_t> PlatformId() const override
    {
        OSVERSIONINFOW info {};
        info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // Deprecated for version numbers, which are not asked for; the platform id is right.
        if (!GetVersionExW(&info))
            return std::nullopt;
#pragma GCC diagnostic pop
        return info.dwPlatformId;
    }

    std::optional<std::vector<std::uint16_t>> ResourceLanguages(std::string_view) const override
    {
        return std::vector<std::uint16_t> { kLangEnglishUs, GetUserDefaultUILanguage() };
    }
};

} // namespace

std::unique_ptr<TLanguageSource> SystemLanguageSource()
{
    return std::make_unique<TUserInterfaceLanguageSource>();
}

} // namespace Platform
