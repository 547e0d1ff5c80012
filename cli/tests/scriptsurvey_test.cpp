// SPDX-License-Identifier: MIT
// The audit's header keys against the scan's own header test.

#include "scriptsurvey.h"

#include "scriptscan.h"
#include "textutil.h"

#include <gtest/gtest.h>

using namespace Cli;

TEST(HeaderKeys, FindWhatTheScansHeaderTestFinds)
{
    const std::vector<std::string> blockNames = { "Tisch", "x", "my chair", "a(b", "tischfurntisch" };
    const char* lines[] = {
        "function furnTisch(px)",
        "\tFUNCTION\tfurnTisch (px)",
        "functionfurnTisch(",
        "function servx(",
        "function furnmy chair (a)",
        "function furna(b(c)",
        "function furnTisch",
        "function furnTisch x(",
        "// function furnTisch(",
        "function furntischfurntisch(",
        "function  furnx ( ( (",
    };
    std::unordered_set<std::string> wanted;
    for (const std::string& name : blockNames) {
        const std::string lower = Platform::LowerAscii(name);
        wanted.insert("furn" + lower);
        wanted.insert("serv" + lower);
    }
    for (const char* line : lines) {
        std::vector<std::string> keys;
        AddHeaderKeys({ line }, wanted, keys);
        for (const std::string& name : blockNames) {
            const bool scanFinds = Removal::FindItemHeader({ line }, name) >= 0;
            const std::string lower = Platform::LowerAscii(name);
            const bool keyFound = std::find(keys.begin(), keys.end(), "furn" + lower) != keys.end()
                || std::find(keys.begin(), keys.end(), "serv" + lower) != keys.end();
            EXPECT_EQ(keyFound, scanFinds) << line << " / " << name;
        }
    }
}

// A key is tried at every "(", and each try copies the key: without the stop past the
// longest wanted key this line would cost some 4 * 10^10 byte copies and the audit would hang.
TEST(HeaderKeys, ALineOfManyParenthesesStopsPastTheLongestWantedKey)
{
    std::string line = "function furnx";
    for (int i = 0; i < 200'000; ++i)
        line += " (";
    std::vector<std::string> keys;
    AddHeaderKeys({ line }, { "furnx", "furnlonger" }, keys);
    EXPECT_EQ(keys, std::vector<std::string>({ "furnx" }));
}
