// SPDX-License-Identifier: MIT
// The text values of the shared table, written into a hive as Wine writes them and read
// through the hive accessor: the Reg* accessor reads the same table alike.
#include "registry.h"
#include "registrytextcases.h"

#include "prefixfixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Wine's quoting: printable ASCII as itself (\\ and \" escaped), NUL as \0, every other
// unit as \x with four digits, so that no following character is read into it.
std::string WineQuoted(const std::u16string& units)
{
    std::string out;
    for (const char16_t unit : units) {
        if (unit == u'\\' || unit == u'"') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit == 0) {
            out += "\\0";
        } else if (unit >= 0x20 && unit < 0x7f) {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out;
}

TEST(RegistryText, HiveTextValuesReadAsByReg)
{
    TestSupport::TPrefixFixture fixture;
    std::string section(TestSupport::kFurnitureSection);
    int index = 0;
    for (const auto& textCase : PlatformTest::kRegistryTextCases)
        section += "\"v" + std::to_string(index++) + "\"=\"" + WineQuoted(textCase.Data) + "\"\n";
    fixture.WriteHive(section);

    Platform::TRegistry registry(fixture.Prefix());
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\vinta\\Plansmith\\1.0\\FurnitureK2"));
    index = 0;
    for (const auto& textCase : PlatformTest::kRegistryTextCases)
        EXPECT_EQ(registry.ReadString("v" + std::to_string(index++)), textCase.Read) << textCase.Name;
}

} // namespace
