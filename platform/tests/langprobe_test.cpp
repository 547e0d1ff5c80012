// SPDX-License-Identifier: MIT
#include "langprobe.h"

#include <gtest/gtest.h>

#include <map>

using namespace Platform;

namespace {

// Checks which language identifier GetUILanguage picks, with the system's answers replaced by
// fixed ones. The fake source feeds it a platform number and a list of resource languages, and
// notes which library was asked for. The locale tests instead run the real TLocaleLanguageSource
// on a small map of variables, so the environment of the machine running them plays no part.
class TFakeSource final : public TLanguageSource {
public:
    std::optional<std::uint32_t> platform = kVerPlatformWin32Nt;
    // Unset stands for a library that could not be loaded, while an empty list is one without
    // language resources. Both are expected to end in 1033.
    std::optional<std::vector<std::uint16_t>> languages;
    // Mutable because the const ResourceLanguages records its argument here. It is an owned
    // string, so the name outlives the view passed in.
    mutable std::string askedLibrary;

    std::optional<std::uint32_t> PlatformId() const override { return platform; }
    std::optional<std::vector<std::uint16_t>> ResourceLanguages(std::string_view library) const override
    {
        askedLibrary = library;
        return languages;
    }
};

bool ChoosesGerman(std::uint16_t language)
{
    // The low byte holds the language and the bits above it the regional variant: 1031 is 0x407
    // and 2055 is 0x807, so both give 7, while 1036 is 0x40C and gives 12.
    return (language & 0xFF) == 7;
}

} // namespace

TEST(GetUILanguage, LastLanguageOtherThanEnglishWins)
{
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint16_t>> languages;
        std::uint16_t expected;
        bool german;
    };
    // Order matters only among entries other than 1033: 1031, 1033 yields 1031, but 1031, 1036
    // yields 1036.
    const Case cases[] = {
        { "German only", std::vector<std::uint16_t> { 1031 }, 1031, true },
        { "English and German", std::vector<std::uint16_t> { 1033, 1031 }, 1031, true },
        { "German then English", std::vector<std::uint16_t> { 1031, 1033 }, 1031, true },
        { "Swiss German", std::vector<std::uint16_t> { 2055 }, 2055, true },
        { "Austrian German", std::vector<std::uint16_t> { 3079 }, 3079, true },
        { "French", std::vector<std::uint16_t> { 1036 }, 1036, false },
        { "English only", std::vector<std::uint16_t> { 1033 }, 1033, false },
        { "German first, French last", std::vector<std::uint16_t> { 1031, 1036 }, 1036, false },
        { "no resource languages", std::vector<std::uint16_t> {}, 1033, false },
        { "library not loadable", std::nullopt, 1033, false },
    };
    for (const auto& c : cases) {
        TFakeSource source;
        source.languages = c.languages;
        const auto language = GetUILanguage(source);
        EXPECT_EQ(language, c.expected) << c.name;
        EXPECT_EQ(ChoosesGerman(language), c.german) << c.name;
    }
}

TEST(GetUILanguage, AsksTheLibraryOfThePlatform)
{
    TFakeSource source;
    source.languages = std::vector<std::uint16_t> { 1031 };
    GetUILanguage(source);
    EXPECT_EQ(source.askedLibrary, "ntdll.dll");
    source.platform = 1; // Windows 9x
    GetUILanguage(source);
    EXPECT_EQ(source.askedLibrary, "shell32.dll");
    // With no platform number the system counts as not NT, so the library is the same as for
    // platform 1.
    source.platform = std::nullopt; // the version query failed
    EXPECT_FALSE(IsWindowsNT(source));
    GetUILanguage(source);
    EXPECT_EQ(source.askedLibrary, "shell32.dll");
}

TEST(LocaleLanguageSource, FollowsTheLocaleVariables)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::uint16_t expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG. French counts in these, giving 1036, but is
    // skipped in a LANGUAGE list: fr::it:de_AT:en passes over three entries and stops at de_AT,
    // 3079.
    const Case cases[] = {
        { {}, 1033 },
        { { { "LANG", "de_DE.UTF-8" } }, 1031 },
        { { { "LANG", "de_CH.UTF-8" } }, 2055 },
        { { { "LANG", "de_AT@euro" } }, 3079 },
        { { { "LANG", "de_LU" } }, 4103 },
        { { { "LANG", "de_LI.UTF-8" } }, 5127 },
        { { { "LANG", "de" } }, 1031 },
        { { { "LANG", "fr_FR.UTF-8" } }, 1036 },
        { { { "LANG", "en_US.UTF-8" } }, 1033 },
        { { { "LANG", "C.UTF-8" } }, 1033 },
        { { { "LANG", "en_US.UTF-8" }, { "LC_MESSAGES", "de_DE.UTF-8" } }, 1031 },
        { { { "LC_MESSAGES", "de_DE.UTF-8" }, { "LC_ALL", "fr_FR.UTF-8" } }, 1036 },
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "de_CH:en" } }, 2055 },
        // LANGUAGE is ignored under the C locale, as gettext does.
        { { { "LANG", "C" }, { "LANGUAGE", "de" } }, 1033 },
        { { { "LC_ALL", "POSIX" }, { "LANGUAGE", "de" } }, 1033 },
        // The first entry that is German or English decides; English when none is.
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "fr:de" } }, 1031 },
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "fr::it:de_AT:en" } }, 3079 },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", "fr:en_GB:de" } }, 2057 },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", "fr:it" } }, 1033 },
        { { { "LANG", "de_DE.UTF-8" }, { "LANGUAGE", "" } }, 1031 },
    };
    for (const auto& c : cases) {
        TLocaleLanguageSource source([&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            // A missing variable is reported as nullopt, distinct from one set to an empty string.
            if (it == c.env.end())
                return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(GetUILanguage(source), c.expected) << testing::PrintToString(c.env);
    }
}
