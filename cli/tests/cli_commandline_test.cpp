// SPDX-License-Identifier: MIT
// zorvik-cli's command lines as one table: each row a command line with its language and
// where standard output goes, and the exit code, standard output and standard error it
// gives. An expected text that starts with "~" is a part the output must hold; any other
// is the whole output.

#include "runcli.h"
#include "samplehost.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Runs zorvik-cli as a process of its own and judges it from outside, by its exit code or signal
// and its two output streams. The first test takes a table of rows through RunProcess and hands
// each stream to ExpectText. Its rows run from top to bottom on one sample prefix and one data
// directory, so a row meets whatever the rows above it have changed. The second test covers
// streams that refuse the output, where the way the run ends is what counts.
struct TRow {
    // Used only in failure messages, to tell which row went wrong.
    const char* Name;
    std::vector<std::string> Arguments; // after --prefix <sample>
    const char* Lang; // LANG
    const char* OutFile; // "" captured; "/dev/full" ...
    int ExitCode;
    // An empty list in Out or Err demands an empty stream; it does not mean that the stream goes
    // unchecked.
    std::vector<std::string> Out;
    std::vector<std::string> Err;
};

// The rows with this locale expect the English texts, those with kDe the German ones.
constexpr const char* kEn = "C.UTF-8";
constexpr const char* kDe = "de_DE.UTF-8";

void ExpectText(const std::string& actual, const std::vector<std::string>& expected, const std::string& what)
{
    // Without this case an empty list would skip the loop below and let unexpected output pass.
    if (expected.empty()) {
        EXPECT_EQ(actual, "") << what;
        return;
    }
    // Each text is tested against the whole output by itself, so the order of several "~" parts is
    // not checked.
    for (const std::string& text : expected) {
        // rfind with position 0 can match only at the start, which makes this a test for a leading
        // "~". "~help      the help" is then searched for without its first character.
        if (text.rfind('~', 0) == 0)
            EXPECT_NE(actual.find(text.substr(1)), std::string::npos) << what << ": " << text << "\n"
                                                                      << actual;
        else
            EXPECT_EQ(actual, text) << what;
    }
}

// Order matters in the table. The "restore" row expects exit code 1 because nothing has been
// deleted yet, so it has to stay above the row that deletes. The "delete" row without --yes must
// leave Bett in place, as the "plan" row after it and the last row still need that item.
TEST(CliCommandLine, EachLineGivesItsExitCodeOutputAndMessages)
{
    TestSupport::TTempDir temp;
    const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(temp.Path() / "prefix");
    // The reason after the colon is the system's own text. It stays English in the German row as
    // well, where only the words before it change.
    const std::string noFullDisk = "zorvik-cli: write error: No space left on device\n";
    // The whole document, compared byte for byte with its indentation. Its message lacks the
    // "zorvik-cli: " that standard error puts in front. Two rows share it, as --json has to work
    // the same before and after the bad option.
    const std::string jsonBogus
        = "{\n    \"format\": 1,\n    \"error\": {\n        \"code\": 2,\n"
          "        \"message\": \"unknown option \\\"--bogus\\\"; see zorvik-cli list --help\"\n"
          "    }\n}\n";
    // Exit code 0 stands for success, 2 for a wrong command line or an item that is not known, and
    // 1 for a command that failed at its work. Some German literals are cut in two after an
    // escape: \x takes in as many hex digits as follow, so the "c" of "ckgabewerte" and the "f" of
    // "fixes" would otherwise become part of the character code.
    const TRow rows[] = {
        // Help, in both languages, the program's and each command's.
        { "help", { "--help" }, kEn, "", 0,
            { "~Usage: zorvik-cli [--prefix DIR] [--json] COMMAND", "~\nExit codes:\n",
                "~help      the help" },
            {} },
        { "help of a command", { "plan", "--help" }, kEn, "", 0,
            { "~Usage: zorvik-cli plan ITEM... [--diff]", "~--diff  add a unified diff",
                "~Example:\n  zorvik-cli plan Sessel01" },
            {} },
        { "help command", { "help", "delete" }, kEn, "", 0,
            { "~Usage: zorvik-cli delete ITEM... [-y|--yes]" }, {} },
        { "German help", { "--help" }, kDe, "", 0,
            { "~Aufruf: zorvik-cli [--prefix DIR]",
                "~R\xc3\xbc"
                "ckgabewerte:" },
            {} },
        { "German help of a command", { "help", "show" }, kDe, "", 0,
            { "~Aufruf: zorvik-cli show ITEM", "~Beispiel:\n  zorvik-cli show Sessel01" }, {} },
        // Usage errors.
        { "no command", {}, kEn, "", 2, {}, { "zorvik-cli: no command given; see zorvik-cli --help\n" } },
        { "unknown command", { "frobnicate" }, kEn, "", 2, {},
            { "zorvik-cli: unknown command \"frobnicate\"; see zorvik-cli --help\n" } },
        { "unknown help topic", { "help", "frob" }, kEn, "", 2, {},
            { "zorvik-cli: unknown command \"frob\"; see zorvik-cli --help\n" } },
        { "unknown option of a command", { "list", "--bogus" }, kEn, "", 2, {},
            { "zorvik-cli: unknown option \"--bogus\"; see zorvik-cli list --help\n" } },
        { "an option of another command", { "show", "--diff", "Bett" }, kEn, "", 2, {},
            { "zorvik-cli: unknown option \"--diff\"; see zorvik-cli show --help\n" } },
        { "argument too many", { "history", "extra" }, kEn, "", 2, {},
            { "zorvik-cli: history does not take \"extra\"; see zorvik-cli history --help\n" } },
        { "no ITEM", { "plan" }, kEn, "", 2, {}, { "zorvik-cli: plan needs at least one ITEM\n" } },
        { "two kinds", { "list", "--furniture", "--gadgets" }, kEn, "", 2, {},
            { "zorvik-cli: --furniture and --gadgets exclude each other\n" } },
        { "German usage error", { "frob" }, kDe, "", 2, {},
            { "zorvik-cli: unbekannter Befehl \"frob\"; siehe zorvik-cli --help\n" } },
        // What the commands say.
        { "unknown item", { "show", "Schrank" }, kEn, "", 2, {},
            { "zorvik-cli: unknown item \"Schrank\"; `zorvik-cli list` shows every item\n" } },
        { "German unknown item", { "show", "Schrank" }, kDe, "", 2, {},
            { "zorvik-cli: unbekanntes Element \"Schrank\"; `zorvik-cli list` zeigt jedes Element\n" } },
        { "delete without a terminal", { "delete", "Bett" }, kEn, "", 2, {},
            { "zorvik-cli: standard input is not a terminal: nothing deleted; add --yes to delete without a "
              "question\n" } },
        { "nothing to restore, German", { "restore" }, kDe, "", 1, {},
            { "zorvik-cli: keine L\xc3\xb6schung dieses Pr\xc3\xa4"
              "fixes mehr wiederherzustellen\n" } },
        { "a dash-dash ends the options", { "show", "--", "--json" }, kEn, "", 2, {},
            { "zorvik-cli: unknown item \"--json\"; `zorvik-cli list` shows every item\n" } },
        { "plan", { "plan", "Bett" }, kEn, "", 0, { "~furniture\tBett\t\"Bett 140", "~  registry\t" }, {} },
        // A value name in another case is not looked up in the key but found in the list,
        // under the name the key holds.
        { "a value name in another case", { "show", "tisch01:2" }, kEn, "", 0,
            { "~furniture\tTisch01:2\t\"Tisch\"\n" }, {} },
        { "a display text", { "plan", "Tisch" }, kEn, "", 0, { "~furniture\tTisch01:2\t\"Tisch\"\n" }, {} },
        // --json anywhere: usage errors are documents too.
        { "json before a bad option", { "--json", "list", "--bogus" }, kEn, "", 2, { jsonBogus },
            { "zorvik-cli: unknown option \"--bogus\"; see zorvik-cli list --help\n" } },
        { "json after a bad option", { "list", "--bogus", "--json" }, kEn, "", 2, { jsonBogus },
            { "~--bogus" } },
        { "json without a command", { "--json" }, kEn, "", 2,
            { "~\"message\": \"no command given; see zorvik-cli --help\"" }, { "~no command" } },
        { "json of a German error", { "--json", "show", "Schrank" }, kDe, "", 2,
            { "~\"message\": \"unbekanntes Element \\\"Schrank\\\"\"", "~\"candidates\": [" },
            { "~Schrank" } },
        // A full disk: an error, never a success.
        { "list to a full disk", { "list" }, kEn, "/dev/full", 1, {}, { noFullDisk } },
        { "json to a full disk", { "--json", "list" }, kEn, "/dev/full", 1, {}, { noFullDisk } },
        { "help to a full disk", { "--help" }, kEn, "/dev/full", 1, {}, { noFullDisk } },
        { "German, to a full disk", { "list" }, kDe, "/dev/full", 1, {},
            { "zorvik-cli: Schreibfehler: No space left on device\n" } },
        // Last, as it changes the sample.
        { "-y is --yes", { "delete", "-y", "Bett" }, kEn, "", 0, { "~deleted\tfurniture\tBett" },
            { "~  Searching for uni-files ..." } },
    };
    for (const TRow& row : rows) {
        // The prefix goes in front of the row's own arguments, so the row "no command" still
        // passes --prefix and tests that this alone is not a command.
        std::vector<std::string> arguments { "--prefix", host.Root.string() };
        arguments.insert(arguments.end(), row.Arguments.begin(), row.Arguments.end());
        CliTest::TProcessOptions options;
        // The data directory lies in the temporary directory and is the same for every row. The
        // "restore" row thus finds no deletions of the user who runs the test.
        options.Env = { { "LANG", row.Lang }, { "XDG_DATA_HOME", (temp.Path() / "data").string() } };
        // With "/dev/full" nothing is captured, which is why those rows expect an empty standard
        // output and show the error on standard error.
        options.OutFile = row.OutFile;
        const CliTest::TProcessRun run = CliTest::RunProcess(arguments, options);
        // EXPECT and not ASSERT, so that one bad row does not hide the results of the rows after
        // it.
        EXPECT_EQ(run.ExitCode, row.ExitCode) << row.Name << "\n" << run.Err;
        ExpectText(run.Out, row.Out, std::string(row.Name) + ", standard output");
        ExpectText(run.Err, row.Err, std::string(row.Name) + ", standard error");
    }
}

TEST(CliCommandLine, StreamsThatCannotBeWrittenEndTheRunAsCatEnds)
{
    TestSupport::TTempDir temp;
    const SampleHost::TSampleHost host = SampleHost::WriteSampleHost(temp.Path() / "prefix");
    // A message that cannot be written: exit code 1, nothing claimed done.
    CliTest::TProcessOptions full;
    // /dev/full accepts being opened and fails each write with "No space left on device".
    full.ErrFile = "/dev/full";
    const CliTest::TProcessRun message
        = CliTest::RunProcess({ "--prefix", host.Root.string(), "frob" }, full);
    // The same unknown command gives 2 in the table above. Here the failed write of its message
    // decides, and the code becomes 1.
    EXPECT_EQ(message.ExitCode, 1);
    // A pipe nobody reads: ended by SIGPIPE, as cat is.
    CliTest::TProcessOptions closed;
    // The command is "list" because it has to write to standard output to meet the closed pipe.
    closed.ClosedPipe = true;
    const CliTest::TProcessRun pipe = CliTest::RunProcess({ "--prefix", host.Root.string(), "list" }, closed);
    // A process ended by a signal has no exit code of its own, so the signal is compared instead.
    EXPECT_EQ(pipe.Signal, SIGPIPE);
}

} // namespace
