// SPDX-License-Identifier: MIT
#include "langprobe.h"

#include "textutil.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Platform {

namespace {

struct TLocaleId {
    const char* language;
    const char* country; // nullptr: the language's default
    std::uint16_t id;
};

// Windows language ids of the locales users are likely to have; the first row of a
// language is its default when the country is missing or not listed.
constexpr TLocaleId kLocaleIds[] = {
    { "de", "DE", 1031 },
    { "de", "CH", 2055 },
    { "de", "AT", 3079 },
    { "de", "LU", 4103 },
    { "de", "LI", 5127 },
    { "en", "US", 1033 },
    { "en", "GB", 2057 },
    { "en", "AU", 3081 },
    { "en", "CA", 4105 },
    { "en", "NZ", 5129 },
    { "en", "IE", 6153 },
    { "fr", "FR", 1036 },
    { "fr", "BE", 2060 },
    { "fr", "CA", 3084 },
    { "fr", "CH", 4108 },
    { "fr", "LU", 5132 },
    { "it", "IT", 1040 },
    { "it", "CH", 2064 },
    { "es", "ES", 3082 },
    { "es", "MX", 2058 },
    { "nl", "NL", 1043 },
    { "nl", "BE", 2067 },
    { "pt", "PT", 2070 },
    { "pt", "BR", 1046 },
    { "pl", "PL", 1045 },
    { "cs", "CZ", 1029 },
    { "da", "DK", 1030 },
    { "sv", "SE", 1053 },
    { "fi", "FI", 1035 },
    { "nb", "NO", 1044 },
    { "no", "NO", 1044 },
    { "ru", "RU", 1049 },
    { "hu", "HU", 1038 },
    { "el", "GR", 1032 },
    { "tr", "TR", 1055 },
    { "ja", "JP", 1041 },
    { "zh", "CN", 2052 },
    { "zh", "TW", 1028 },
    { "ko", "KR", 1042 },
};

std::optional<std::string> ReadEnv(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

bool IsNeutralLocale(std::string_view locale)
{
    return locale.empty() || locale == "C" || locale == "POSIX" || StartsWith(locale, "C.");
}

// German or English, the two languages the interface has texts in (the primary language
// is the id's low byte).
bool IsInterfaceLanguage(std::uint16_t id)
{
    const unsigned primary = id & 0xFFu;
    return primary == 0x07 || primary == 0x09;
}

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::uint16_t LanguageIdFromLocale(std::string_view locale)
{
    if (IsNeutralLocale(locale))
        return kLangEnglishUs;
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    const std::size_t sep = name.find_first_of("_-");
    const std::string language = LowerAscii(name.substr(0, sep));
    std::string country;
    if (sep != std::string_view::npos)
        for (char c : name.substr(sep + 1))
            country += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;

    const TLocaleId* fallback = nullptr;
    for (const auto& row : kLocaleIds) {
        if (language != row.language)
            continue;
        if (!fallback)
            fallback = &row;
        if (country == row.country)
            return row.id;
    }
    return fallback ? fallback->id : kLangEnglishUs;
}

TLocaleLanguageSource::TLocaleLanguageSource()
    : getEnv_(ReadEnv)
{
}

TLocaleLanguageSource::TLocaleLanguageSource(TGetEnv getEnv)
    : getEnv_(std::move(getEnv))
{
}

#ifndef _WIN32
std::unique_ptr<TLanguageSource> SystemLanguageSource()
{
    return std::make_unique<TLocaleLanguageSource>();
}
#endif

std::optional<std::uint32_t> TLocaleLanguageSource::PlatformId() const
{
    return kVerPlatformWin32Nt;
}

std::optional<std::vector<std::uint16_t>> TLocaleLanguageSource::ResourceLanguages(std::string_view) const
{
    // gettext's order: LC_ALL, LC_MESSAGES, LANG decide the locale. Unless that locale is C
    // or POSIX, a non-empty LANGUAGE replaces it with a list of languages in the user's order
    // of preference; the interface speaks German and English, so the first entry that is
    // either decides, and English stands in when none is.
    std::string locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (auto value = getEnv_(name); value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    std::uint16_t id = LanguageIdFromLocale(locale);
    if (!IsNeutralLocale(locale)) {
        if (auto list = getEnv_("LANGUAGE"); list && !list->empty()) {
            id = kLangEnglishUs;
            for (const std::string& entry : SplitAt(*list, ':')) {
                const std::uint16_t entryId = LanguageIdFromLocale(entry);
                if (!entry.empty() && IsInterfaceLanguage(entryId)) {
                    id = entryId;
                    break;
                }
            }
        }
    }
    std::vector<std::uint16_t> languages { kLangEnglishUs };
    if (id != kLangEnglishUs)
        languages.push_back(id);
    return languages;
}

bool IsWindowsNT(const TLanguageSource& source)
{
    const auto id = source.PlatformId();
    return id && *id == kVerPlatformWin32Nt;
}

std::uint16_t GetUILanguage(const TLanguageSource& source)
{
    std::uint16_t result = kLangEnglishUs;
    const auto languages = source.ResourceLanguages(IsWindowsNT(source) ? "ntdll.dll" : "shell32.dll");
    if (!languages)
        return result;
    for (std::uint16_t language : *languages)
        if (language != kLangEnglishUs)
            result = language;
    return result;
}

} // namespace Platform
