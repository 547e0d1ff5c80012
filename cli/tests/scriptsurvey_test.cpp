// SPDX-License-Identifier: MIT
// The audit's header keys against the scan's own header test.

#include "scriptsurvey.h"

#include "scriptscan.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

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
    const Removal::TItemHeaderSet wanted(
        blockNames.size(), [&blockNames](std::uint32_t at) { return std::string_view(blockNames[at]); });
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
    const std::vector<std::string> blockNames = { "x", "longer" };
    const Removal::TItemHeaderSet wanted(
        blockNames.size(), [&blockNames](std::uint32_t at) { return std::string_view(blockNames[at]); });
    std::vector<std::string> keys;
    AddHeaderKeys({ line }, wanted, keys);
    EXPECT_EQ(keys, std::vector<std::string>({ "furnx" }));
}

// The compact set against the set of every item's two header names it stands for: names
// that fold alike, one name the start of another, the two prefixes and their near misses.
TEST(HeaderKeys, TheCompactSetAnswersAsTheSetOfHeaderNames)
{
    const std::vector<std::string> blockNames
        = { "Tisch", "TISCH", "tisch01", "Tisch0", "", "a b", "T\xe4sch", "servTisch", "x" };
    std::unordered_set<std::string> names;
    for (const std::string& name : blockNames) {
        const Removal::TItemHeader header(name);
        names.insert(header.FurnName());
        names.insert(header.ServName());
    }
    const Removal::TItemHeaderSet set(
        blockNames.size(), [&blockNames](std::uint32_t at) { return std::string_view(blockNames[at]); });
    const char* queries[] = { "furntisch", "servtisch", "FURNtisch", "furnTisch", "furntisc", "furntisch0",
        "furntisch01", "furntisch012", "furn", "serv", "fur", "", "furna b", "furnt\xe4sch", "furnt\xc4sch",
        "servservtisch", "furnservtisch", "tisch", "xfurntisch", "furnx", "servx", "furnX", "furny" };
    for (const char* query : queries)
        EXPECT_EQ(set.Contains(query), names.contains(query)) << query;
    EXPECT_EQ(set.Longest(), std::string("furnservTisch").size());

    // Many names, each folding alike with a neighbour: every one found in both cases.
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back((i % 2 ? "Item" : "ITEM") + std::to_string(i / 2));
    const Removal::TItemHeaderSet large(
        many.size(), [&many](std::uint32_t at) { return std::string_view(many[at]); });
    for (int i = 0; i < 2500; ++i) {
        EXPECT_TRUE(large.Contains("furnitem" + std::to_string(i)));
        EXPECT_TRUE(large.Contains("servitem" + std::to_string(i)));
    }
    EXPECT_FALSE(large.Contains("furnitem2500"));
}
