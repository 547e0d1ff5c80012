// SPDX-License-Identifier: MIT
// The command table against what users read and type: every command is in the program's
// help and its own help in both languages, and each shell completes it.

#include "commandtable.h"

#include "clitexts.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Works on the completion scripts as plain text, so a command added to the table fails here until
// both help texts and all three scripts name it in the exact layout searched for.
TEST(CommandTable, EveryCommandIsInTheHelpsAndInEachShellsCompletion)
{
    const std::string completions = ZORVIK_COMPLETIONS;
    const std::string bash = TestSupport::ReadAll(completions + "/zorvik-cli.bash");
    const std::string zsh = TestSupport::ReadAll(completions + "/_zorvik-cli");
    const std::string fish = TestSupport::ReadAll(completions + "/zorvik-cli.fish");
    const std::size_t bashCommands = bash.find("local commands=\"");
    // Stops the test here, because adding the marker's length to npos would wrap round and cut the
    // list from the wrong place.
    ASSERT_NE(bashCommands, std::string::npos);
    const std::size_t listStart = bashCommands + std::string("local commands=\"").size();
    // The added spaces let the first and last names match as whole words too: "a b" becomes " a b
    // ", which holds " a " and " b ".
    const std::string bashList = " " + bash.substr(listStart, bash.find('"', listStart) - listStart) + " ";

    for (const Cli::TCommand& command : Cli::Commands()) {
        const std::string name = command.Name;
        // Compares addresses, so two entries sharing a name fail: the lookup can return only one
        // of them.
        EXPECT_EQ(Cli::FindCommand(name), &command) << name;
        EXPECT_NE(command.Run, nullptr) << name;
        for (int language = 0; language < 2; ++language) {
            // The line break and indent keep a mention in running text from counting.
            EXPECT_NE(
                std::string(Texts::TxtCliHelp.Text[language]).find("\n  " + name + " "), std::string::npos)
                << name << " in the program's help, language " << language;
            EXPECT_NE(std::string(command.Help->Text[language]).find("zorvik-cli " + name), std::string::npos)
                << name << "'s own help, language " << language;
        }
        EXPECT_NE(bashList.find(" " + name + " "), std::string::npos) << name << " in the bash completion";
        EXPECT_NE(zsh.find("'" + name + ":"), std::string::npos) << name << " in the zsh completion";
        EXPECT_NE(fish.find("-a " + name + " "), std::string::npos) << name << " in the fish completion";
    }
    EXPECT_EQ(Cli::FindCommand("frobnicate"), nullptr);
}

} // namespace
