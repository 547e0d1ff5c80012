// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr std::uint32_t kVerPlatformWin32Nt = 2;
inline constexpr std::uint16_t kLangEnglishUs = 1033;

// Where the language probe gets its facts: the operating system's platform id and the
// languages of a system library's version resource. Tests give their own.
class TLanguageSource {
public:
    virtual ~TLanguageSource() = default;
    // The platform identifier of the version query, or nothing when the query fails.
    virtual std::optional<std::uint32_t> PlatformId() const = 0;
    // The languages of the library's version resource in enumeration order, or nothing
    // when the library cannot be loaded.
    virtual std::optional<std::vector<std::uint16_t>> ResourceLanguages(std::string_view library) const = 0;
};

// The Linux source: an NT platform whose system library's version resource carries
// English and the user's language: the first German or English entry of LANGUAGE (none:
// English), or without LANGUAGE the locale's (LC_ALL, LC_MESSAGES, LANG). LANGUAGE counts
// only when the locale is not C or POSIX, as with gettext.
class TLocaleLanguageSource final : public TLanguageSource {
public:
    using TGetEnv = std::function<std::optional<std::string>(const char*)>;
    TLocaleLanguageSource(); // reads the process environment
    explicit TLocaleLanguageSource(TGetEnv getEnv);

    std::optional<std::uint32_t> PlatformId() const override;
    std::optional<std::vector<std::uint16_t>> ResourceLanguages(std::string_view library) const override;

private:
    TGetEnv getEnv_;
};

// The running system's source. On Linux a TLocaleLanguageSource over the process
// environment. On Windows an NT platform whose system library's version resource carries
// English and the user's interface language (GetUserDefaultUILanguage), so the rule
// below picks that language.
std::unique_ptr<TLanguageSource> SystemLanguageSource();

// Windows language id of a locale name such as "de_CH.UTF-8" or "fr"; 1033 for C, POSIX,
// empty and unknown names.
std::uint16_t LanguageIdFromLocale(std::string_view locale);

bool IsWindowsNT(const TLanguageSource& source);

// 1033 to start; the last language other than 1033 of the system library's version
// resource wins; a library that cannot be loaded gives 1033.
std::uint16_t GetUILanguage(const TLanguageSource& source);

} // namespace Platform
