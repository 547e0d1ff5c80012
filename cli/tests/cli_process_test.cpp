// SPDX-License-Identifier: MIT
// zorvik-cli as a user runs it: a process on sample installations, its exit code, its
// standard output (text or JSON) and its messages.

#include "clirun.h"
#include "samplehost.h"
#include "tempdir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The runs' results, with the JSON document of standard output.
struct TRun : CliTest::TRun {
    // Output that is not a JSON object gives an empty object, and lookups in it give empty
    // strings, 0 and false. A check therefore tells something about the document when it expects
    // another value than these, or follows one that does.
    QJsonObject Json() const { return QJsonDocument::fromJson(QByteArray::fromStdString(Out)).object(); }
};

// The braces initialise the base part of the aggregate TRun, which adds Json() to the result
// without copying its fields one by one.
TRun RunCli(const QStringList& arguments, const QStringList& env = {})
{
    return { CliTest::RunCli(arguments, env) };
}

// Runs the program with standard input on a terminal that answers with input; standard
// output and error are pipes.
TRun RunOnTerminal(const std::vector<std::string>& arguments, const std::string& input,
    const fs::path& dataHome, const char* lang = "C.UTF-8")
{
    TRun run;
    int master = -1;
    int slave = -1;
    int out[2];
    int err[2];
    // The terminal and both pipes must exist before the fork, since parent and child each use one
    // end of them.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0)
        return run;
    const pid_t pid = ::fork();
    // The child puts the terminal on standard input and the pipes on the two outputs, then becomes
    // the program. If execv fails, _exit(127) ends the child at once, without running the test
    // process's exit handlers or going on with the tests a second time.
    if (pid == 0) {
        ::dup2(slave, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::setenv("LANG", lang, 1);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // The three locale variables take precedence over LANG, so a value from the developer's
        // session would defeat the lang parameter. An inherited WINEPREFIX could bring in a prefix
        // the test did not choose.
        for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "WINEPREFIX" })
            ::unsetenv(name);
        // execv wants pointers to non-const characters, hence the casts. The pointers refer to the
        // strings in arguments, which live until the exec, and the first entry is the program's
        // own path.
        std::vector<char*> argv { const_cast<char*>(ZORVIK_CLI) };
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(ZORVIK_CLI, argv.data());
        ::_exit(127);
    }
    ::close(slave);
    ::close(out[1]);
    ::close(err[1]);
    // The answer is written before the question appears; the terminal keeps it until the program
    // reads a line. The parent has closed its copies of the write ends just before, because with
    // one of them open the read loops below would never reach the end of the output.
    if (::write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot answer";
    // The outputs are small; one reader after the other is enough.
    char buffer[4096];
    // Standard output is read to its end before standard error is touched. This holds as long as
    // the messages fit into the pipe's buffer; a program blocked on a full standard error would
    // never close its standard output.
    for (const auto& [fd, text] : { std::pair { out[0], &run.Out }, std::pair { err[0], &run.Err } }) {
        ssize_t n = 0;
        // read gives 0 once the last write end is closed, which is normally when the program ends,
        // and -1 on an error; both end the loop.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text->append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
    }
    // The master side stays open until the program has ended, since closing it earlier would hang
    // up the terminal under a running program.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    // A program ended by a signal has no exit code; -1 stands for that and equals none of the
    // codes the tests expect.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Adds a value line right after a key's section header and its #time line.
void AddValue(const fs::path& hive, std::string_view section, std::string_view line)
{
    std::string text = TestSupport::ReadAll(hive);
    // The first match counts, so the section text has to include the closing bracket; without it a
    // subkey's header could match.
    const std::size_t at = text.find(section);
    // A failed ASSERT leaves this function but not the test that called it, which then goes on
    // with the hive unchanged.
    ASSERT_NE(at, std::string::npos);
    const std::size_t time = text.find("#time=", at);
    // The position after the line break that ends the #time line. With
    // "[K]\n#time=1\n\"a\"=\"b\"\n" the break is at index 11, so the new line goes in at 12,
    // before "a". The section needs a #time line of its own, or the search runs on into a later
    // section.
    const std::size_t end = text.find('\n', time) + 1;
    text.insert(end, std::string(line) + "\n");
    TestSupport::TTempDir scratch;
    fs::copy_file(scratch.Write("h", text), hive, fs::copy_options::overwrite_existing);
}

// A wineserver for the prefix as the probe sees one: its folder below /tmp/<name>/ (the
// name in <prefix>/wineserver) with a socket and a lock file this process holds locked.
// The program under test is another process, so it sees the lock.
class TRunningPlanner final {
public:
    explicit TRunningPlanner(const fs::path& prefix)
    {
        // The server folder is named after the device and inode of the prefix folder, so the
        // prefix must exist by now and must not be replaced while this object lives.
        struct stat st { };
        ::stat(prefix.c_str(), &st);
        // The process ID keeps test processes running side by side apart. Two of these objects in
        // one process would share the folder, so a test holds one at a time.
        const std::string name = "zorvik-cli-test-" + std::to_string(::getpid());
        tmp_ = fs::path("/tmp") / name;
        char folder[64];
        // Both numbers are hexadecimal without leading zeros: device 2049 and inode 42 give
        // "server-801-2a".
        std::snprintf(folder, sizeof folder, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino));
        const fs::path server = tmp_ / folder;
        fs::create_directories(server);
        TestSupport::TTempDir scratch;
        fs::copy_file(
            scratch.Write("n", name + "\n"), prefix / "wineserver", fs::copy_options::overwrite_existing);
        // The socket is an ordinary empty file that nobody listens on; the lock is what stands for
        // a running server.
        fs::copy_file(scratch.Write("s", ""), server / "socket", fs::copy_options::overwrite_existing);
        // O_CLOEXEC keeps the descriptor out of the programs the test starts. A lock set with
        // fcntl belongs to the process and goes as soon as the process closes any descriptor of
        // that file, so a test must not open and close the lock file itself while this object
        // lives.
        fd_ = ::open((server / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The zeroed start and length make the lock cover the file from its first byte to its end,
        // however long it is.
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // F_SETLK does not wait, so a lock held elsewhere leaves locked_ false instead of hanging
        // the test.
        locked_ = fd_ >= 0 && ::fcntl(fd_, F_SETLK, &lock) == 0;
    }
    ~TRunningPlanner()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // The error code overload reports a failed removal here instead of throwing out of a
        // destructor. The wineserver file inside the prefix is not removed, so a test that
        // compares the prefix afterwards has to delete it.
        std::error_code ec;
        fs::remove_all(tmp_, ec);
    }
    // A copy would close the same descriptor and remove the same folder a second time.
    TRunningPlanner(const TRunningPlanner&) = delete;
    TRunningPlanner& operator=(const TRunningPlanner&) = delete;

    // A constructor cannot use ASSERT, so the test asks here before it relies on the planner
    // counting as running.
    bool Locked() const { return locked_; }

private:
    fs::path tmp_;
    int fd_ = -1;
    bool locked_ = false;
};

// Every file below a folder with its bytes, for comparing a whole prefix.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // The keys are paths relative to the root, the values file contents. Folders get no entry of
    // their own, so an empty folder that appears or goes does not change the result.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Links come first because is_regular_file follows them. A link is stored as "-> " and its
        // target, which also works for one that leads nowhere, and its target's contents are not
        // read.
        if (entry.is_symlink())
            files[fs::relative(entry.path(), root).string()]
                = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = TestSupport::ReadAll(entry.path());
    }
    return files;
}

// A hive file writes each backslash of a key name twice, and the C++ literal doubles both again.
// The text searched for thus has two backslashes between the parts, as in "[Software\\vinta".
constexpr std::string_view kFurnitureSection = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]";
constexpr std::string_view kGadgetSection = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2]";

// The framework makes a new fixture object for each test, so every test starts with a freshly
// written prefix and may damage or delete parts of it.
class CliProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = SampleHost::WriteSampleHost(temp_.Path() / "prefix");
        prefix_ = QString::fromStdString(host_.Root.string());
    }

    // Restore bundles go below the test's folder, never into the user's data folder.
    TRun Cli(QStringList arguments, QStringList env = {}) const
    {
        // Prepending works backwards: first the path, then the option, so { "list" } becomes
        // --prefix, the path, list.
        arguments.prepend(prefix_);
        arguments.prepend("--prefix");
        env.prepend("XDG_DATA_HOME=" + QString::fromStdString((temp_.Path() / "data").string()));
        return RunCli(arguments, env);
    }

    TestSupport::TTempDir temp_;
    SampleHost::TSampleHost host_;
    QString prefix_;
};

// One run of the program and what it must give. The texts are searched as parts of the output, not
// compared with it, and an empty list checks nothing.
struct TCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    std::vector<std::string> outContains; // lines or parts of stdout
    std::vector<std::string> errContains;
    std::vector<std::string> outLacks;
    std::function<void()> plant = {}; // changes the prefix before the run; later rows see it
};

TEST_F(CliProcess, CommandLinesGiveTheirExitCodeAndOutput)
{
    // The folder lies beside the prefix, not in it, but still inside the test's temporary folder.
    const fs::path outside = temp_.Path() / "outside";
    // Two rows use this, and the second call finds the link in place and returns. Without that
    // check it would try to rename the link over the folder that already holds the files.
    const auto linkBmpRoot = [&] {
        const fs::path bmp = host_.AgencyDir / "BMP";
        if (fs::is_symlink(bmp))
            return;
        // Moving the real folder keeps its files readable through the link. They are thus missing
        // from the listing because of the link, and the audit row can expect a report for
        // kissen.bmp.
        fs::rename(bmp, outside);
        TestSupport::TTempDir scratch;
        fs::copy_file(scratch.Write("f", "x"), outside / "Fremd.bmp");
        fs::create_directory_symlink(outside, bmp);
    };
    // The rows run in this order on one prefix, and what a plant changes stays. Rows that need a
    // sound installation must come before the first plant: the audit gives 0 near the top and 1
    // once BMP is a link.
    const TCase cases[] = {
        { "list", { "list" }, 0,
            { "furniture\tSessel01\tSessel01\tSessel \xc3\x84\tC:\\Programme\\Plansmith\\Agency\\JPG\\__FDlg_"
              "Sessel01.jpg\n",
                "furniture\tTisch01:2\tTisch01\tTisch\t", "gadget\tLampe:1\tLampe\tLampe\t" },
            {}, {} },
        { "list gadgets", { "list", "--gadgets" }, 0, { "gadget\tUhr\tUhr\t" }, {}, { "furniture\t" } },
        { "list furniture", { "list", "--furniture" }, 0, { "furniture\tBett\t" }, {}, { "gadget\t" } },
        { "list both kinds", { "list", "--furniture", "--gadgets" }, 2, {}, { "exclude each other" }, {} },
        { "show by value name", { "show", "Tisch01:2" }, 0,
            { "furniture\tTisch01:2\t\"Tisch\"\n",
                "C:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni:4-10\tfurntisch01\n",
                "  jpeg-texture\ttischplatte.jpg\tonly this item\n",
                "  jpeg-texture\teiche_hell.jpg\talso used by: furnstuhl02 "
                "(C:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni)\n",
                "preview\tC:\\Programme\\Plansmith\\Agency\\JPG\\Vorschau\\__FDlg_Tisch01.jpg\n" },
            {}, {} },
        { "show by display text, case ignored", { "show", "TISCH" }, 0,
            { "furniture\tTisch01:2\t\"Tisch\"\n" }, {}, {} },
        { "show by display text with umlaut", { "show", "Stühle" }, 0, { "furniture\tStuhl02\t" }, {}, {} },
        { "show unknown item", { "show", "Schrank" }, 2, {}, { "unknown item \"Schrank\"" }, {} },
        { "show unknown item lists near names", { "show", "sessel" }, 2, {},
            { "did you mean:", "  furniture\tSessel01\t\"Sessel \xc3\x84\"" }, {} },
        { "suggestions ignore any case", { "show", "vase übergröße" }, 2, {},
            { "unknown item", "did you mean:", "  gadget\tVase01\t" }, {} },
        { "show without item", { "show" }, 2, {}, { "exactly one ITEM" }, {} },
        { "audit of a sound installation", { "audit" }, 0, {}, { "No findings." }, {} },
        { "unknown command", { "frobnicate" }, 2, {}, { "unknown command" }, {} },
        { "unknown option", { "list", "--bogus" }, 2, {}, { "bogus" }, {} },
        { "help", { "--help" }, 0,
            { "Usage: zorvik-cli [--prefix DIR]", "Exit codes:", "4  no installation found" }, {}, {} },
        { "no command", {}, 2, {}, { "no command" }, {} },
        // The BMP tree's root becomes a link to a folder outside the planner's trees: neither
        // the previews nor the files found there are listed.
        { "a link at a tree root is not listed", { "list" }, 0, { "gadget\tUhr\tUhr\t" }, {},
            { "Agency\\BMP\\" }, linkBmpRoot },
        { "a link at a tree root is not audited", { "audit" }, 1, { "No file for: ", "\tkissen.bmp\t" }, {},
            { "Fremd.bmp" }, linkBmpRoot },
        // A hive Wine would not load is named with the reason, as the window names it.
        { "a hive of another architecture than the prefix's", { "list" }, 4, {},
            { "The registry file " + host_.UserHive.string()
                + " cannot be read: its #arch=win32 does not match #arch=win64 in system.reg" },
            { "furniture\t" },
            [&] {
                // The test sets win32 in the user hive and win64 in system.reg, so the two
                // disagree whatever the sample hive said before.
                std::string hive = TestSupport::ReadAll(host_.UserHive);
                const std::size_t arch = hive.find("#arch=");
                // "#arch=win64" and "#arch=win32" both have 11 characters, so the replacement
                // covers the old entry exactly and the line break stays. A hive without the entry
                // gets one below its first line.
                if (arch != std::string::npos)
                    hive.replace(arch, 11, "#arch=win32");
                else
                    hive.insert(hive.find('\n') + 1, "#arch=win32\n");
                TestSupport::TTempDir scratch;
                fs::copy_file(scratch.Write("u", hive), host_.UserHive, fs::copy_options::overwrite_existing);
                fs::copy_file(scratch.Write("s", "WINE REGISTRY Version 2\n\n#arch=win64\n"),
                    host_.Root / "system.reg", fs::copy_options::overwrite_existing);
            } },
        { "a hive with a byte-order mark", { "delete", "Bett", "--yes" }, 4, {},
            { "The registry file " + host_.UserHive.string()
                + " cannot be read: it starts with a byte-order mark" },
            {},
            [&] {
                TestSupport::TTempDir scratch;
                // The hive still says win32 from the row before, yet the expected reason is the
                // mark, so the mark has to be reported ahead of the mismatch.
                fs::copy_file(scratch.Write("u", "\xef\xbb\xbf" + TestSupport::ReadAll(host_.UserHive)),
                    host_.UserHive, fs::copy_options::overwrite_existing);
            } },
    };
    // The checks in the loop do not stop the test on a failure. The remaining rows still run, with
    // the plants of earlier rows done, and c.name tells which row failed.
    for (const TCase& c : cases) {
        if (c.plant)
            c.plant();
        const TRun run = Cli(c.arguments);
        EXPECT_EQ(run.ExitCode, c.exitCode) << c.name << "\n" << run.Err;
        for (const std::string& part : c.outContains)
            EXPECT_NE(run.Out.find(part), std::string::npos) << c.name << ": " << part << "\n" << run.Out;
        for (const std::string& part : c.errContains)
            EXPECT_NE(run.Err.find(part), std::string::npos) << c.name << ": " << part << "\n" << run.Err;
        for (const std::string& part : c.outLacks)
            EXPECT_EQ(run.Out.find(part), std::string::npos) << c.name << ": " << part << "\n" << run.Out;
    }
}

TEST_F(CliProcess, JsonDocumentsCarryTheFields)
{
    const TRun list = Cli({ "list", "--json" });
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const QJsonArray items = list.Json()["items"].toArray();
    // The sample's own item list gives the number. The check also stops the test before first() is
    // called on an empty array.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(host_.Items.size()));
    const QJsonObject first = items.first().toObject();
    EXPECT_EQ(first["kind"].toString(), "furniture");
    EXPECT_EQ(first["valueName"].toString(), "Anrichte05");
    EXPECT_EQ(first["displayText"].toString(), "anrichte");
    EXPECT_EQ(first["preview"].toString(), "C:\\Programme\\Plansmith\\Agency\\BMP\\__FDlg_Anrichte05.bmp");

    // Here --json stands before the command, in the run above after it; both places must work.
    const TRun show = Cli({ "--json", "show", "Tisch01:2" });
    ASSERT_EQ(show.ExitCode, 0) << show.Err;
    const QJsonArray blocks = show.Json()["blocks"].toArray();
    ASSERT_EQ(blocks.size(), 1);
    const QJsonObject block = blocks.first().toObject();
    EXPECT_EQ(block["script"].toString(), "C:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni");
    EXPECT_EQ(block["firstLine"].toInt(), 4);
    EXPECT_EQ(block["lastLine"].toInt(), 10);
    // The checks on holz.srf sit inside a branch, so a document without that name would skip them
    // unnoticed; the flag turns this into a failure.
    bool sawShared = false;
    for (const QJsonValue& value : block["names"].toArray()) {
        const QJsonObject name = value.toObject();
        if (name["name"].toString() == "holz.srf") {
            sawShared = true;
            EXPECT_FALSE(name["onlyThisItem"].toBool());
            EXPECT_EQ(name["alsoUsedBy"].toArray().size(), 2);
        }
    }
    EXPECT_TRUE(sawShared);

    // A failure still gives one document, on top of the message.
    const TRun unknown = Cli({ "show", "Schrank", "--json" });
    // The code in the document repeats the exit code of the process, so a reader of standard
    // output alone learns it too.
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Json()["error"].toObject()["code"].toInt(), 2);
    EXPECT_FALSE(unknown.Err.empty());
}

TEST_F(CliProcess, AnAmbiguousItemListsEveryItemItNames)
{
    // A gadget whose display text is a furniture's display text.
    AddValue(host_.UserHive, kGadgetSection, "\"Beistell\"=\"Tisch\"");
    // Before the added entry "Tisch" named Tisch01:2 alone. Now two items of different kinds share
    // the display text, and the program must refuse instead of picking one.
    const TRun run = Cli({ "show", "Tisch", "--json" });
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("ambiguous item \"Tisch\""), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("furniture\tTisch01:2"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("gadget\tBeistell"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Json()["error"].toObject()["candidates"].toArray().size(), 2);
    // The value name is exact and names one item.
    EXPECT_EQ(Cli({ "show", "Beistell" }).ExitCode, 0);
}

TEST_F(CliProcess, DeleteAsksOnATerminalOnlyAndRefusesWhileThePlannerRuns)
{
    const auto before = Snapshot(host_.Root);
    const TRun noTerminal = Cli({ "delete", "Sessel01" });
    // Without a terminal there is nobody to ask, so the command counts as wrongly given and the
    // message names the option that replaces the question.
    EXPECT_EQ(noTerminal.ExitCode, 2);
    EXPECT_NE(noTerminal.Err.find("add --yes"), std::string::npos) << noTerminal.Err;
    EXPECT_EQ(Snapshot(host_.Root), before) << "nothing deleted without a terminal";

    {
        // The braces end the planner's life before the next command runs, which releases the lock.
        TRunningPlanner planner(host_.Root);
        ASSERT_TRUE(planner.Locked());
        // The planner object has put a wineserver file into the prefix, so the comparison needs a
        // snapshot of its own; the first one would differ without any deletion.
        const auto withServerFile = Snapshot(host_.Root);
        const TRun running = Cli({ "delete", "Sessel01", "Bett", "--yes" });
        EXPECT_EQ(running.ExitCode, 3);
        EXPECT_NE(running.Err.find("Plansmith is still running"), std::string::npos) << running.Err;
        EXPECT_EQ(Snapshot(host_.Root), withServerFile) << "nothing deleted while the planner runs";
    }
    // The planner's destructor leaves this file behind. It has to go for the prefix to equal the
    // first snapshot again.
    fs::remove(host_.Root / "wineserver");

    // The known item comes first on purpose: a program that looked up and deleted one item after
    // the other would have removed Sessel01 before it met the unknown name.
    const TRun unknown = Cli({ "delete", "Sessel01", "Schrank", "--yes" });
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(Snapshot(host_.Root), before) << "an unknown ITEM stops the command before anything goes";
}

TEST_F(CliProcess, DeleteWithYesRemovesTheItemsInOrderAndPrintsEachStep)
{
    // The items and their paths were recorded when the sample was written, so they can still be
    // asked for after the files are gone.
    const SampleHost::TSampleItem& armchair = SampleHost::FindItem(host_, "Sessel01");
    const SampleHost::TSampleItem& clock = SampleHost::FindItem(host_, "Uhr");
    const TRun run = Cli({ "delete", "Sessel01", "Uhr", "--yes", "--json" });
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const QJsonArray deleted = run.Json()["deleted"].toArray();
    // Stops the test before the two entries are accessed by index. Their order must be that of the
    // command line.
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted[0].toObject()["valueName"].toString(), "Sessel01");
    EXPECT_EQ(deleted[0].toObject()["result"].toString(), "deleted");
    EXPECT_EQ(deleted[1].toObject()["valueName"].toString(), "Uhr");
    // The status texts as they happen, without the window's holds.
    const std::size_t searching = run.Err.find("Searching for uni-files ...");
    ASSERT_NE(searching, std::string::npos) << run.Err;
    EXPECT_LT(searching, run.Err.find("Deleting registry keys ..."));
    // The list holds pointers because an initializer list cannot hold references, and copies of
    // the items are not needed.
    for (const auto* item : { &armchair, &clock })
        for (const fs::path& file : SampleHost::FilesRemovedWith(*item))
            EXPECT_FALSE(fs::exists(file)) << file;
    // The sample names the files that must outlive any deletion; a shared file removed along with
    // these two items would show up here.
    for (const fs::path& file : host_.Untouchable)
        EXPECT_TRUE(fs::exists(file)) << file;
    const TRun list = Cli({ "list" });
    // The tabs on both sides match a whole column, so a file name that merely contains the value
    // name does not count.
    EXPECT_EQ(list.Out.find("\tSessel01\t"), std::string::npos);
    EXPECT_EQ(list.Out.find("\tUhr\t"), std::string::npos);
    EXPECT_NE(list.Out.find("\tBett\t"), std::string::npos);
}

// One standard-output line per item: a file that stayed gets a kept line below its item,
// and an item an error stopped says why (its deletion put back, the prefix as it was).
TEST_F(CliProcess, DeletePrintsALinePerItemWithKeptFilesAndTheReasonOfAFailure)
{
    const SampleHost::TSampleItem& armchair = SampleHost::FindItem(host_, "Sessel01");
    fs::path surface;
    for (const fs::path& file : SampleHost::FilesRemovedWith(armchair))
        if (file.extension() == ".srf")
            surface = file;
    // Without a surface file the permissions call below would get an empty path, so the test stops
    // here with a clear reason.
    ASSERT_FALSE(surface.empty());
    // Linux lets a file be deleted when its folder is writable, whatever the file's own mode. That
    // the read-only file stays is therefore the program's decision, not a refusal by the system.
    fs::permissions(surface, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TRun kept = Cli({ "delete", "Sessel01", "--yes" });
    // A kept file does not make the deletion fail: the item is gone and the exit code stays 0.
    EXPECT_EQ(kept.ExitCode, 0) << kept.Err;
    EXPECT_NE(kept.Out.find("deleted\tfurniture\tSessel01\n"), std::string::npos) << kept.Out;
    EXPECT_NE(kept.Out.find("kept\tfurniture\tSessel01\tC:\\Programme\\Plansmith\\Agency\\Srf\\"),
        std::string::npos)
        << kept.Out;
    EXPECT_TRUE(fs::exists(surface));

    // A candidate script file that cannot be read stops the next item.
    fs::create_symlink(host_.ImportDir / "fehlt", host_.ImportDir / "Ostrel{Kaputt}.uni");
    // Taken after the link is planted and the armchair deleted, so the comparison at the end
    // covers the failed command alone.
    const auto before = Snapshot(host_.Root);
    const TRun failed = Cli({ "delete", "Uhr", "Bett", "--yes" });
    EXPECT_EQ(failed.ExitCode, 1) << failed.Err;
    EXPECT_NE(failed.Out.find("failed\tgadget\tUhr\t"), std::string::npos) << failed.Out;
    EXPECT_NE(failed.Out.find("Ostrel{Kaputt}.uni"), std::string::npos) << failed.Out;
    // Bett comes after the item that failed and still gets its own line, so the output accounts
    // for both items on the command line.
    EXPECT_NE(failed.Out.find("failed\tfurniture\tBett\t"), std::string::npos) << failed.Out;
    EXPECT_NE(failed.Err.find("Nothing was changed."), std::string::npos) << failed.Err;
    EXPECT_EQ(Snapshot(host_.Root), before);
}

TEST_F(CliProcess, DeleteOnATerminalShowsWhatWillGoAndAsksOnce)
{
    // RunOnTerminal does not go through Cli, so the prefix and the data folder are passed along
    // here.
    const std::string prefix = host_.Root.string();
    const auto before = Snapshot(host_.Root);
    const TRun declined
        = RunOnTerminal({ "--prefix", prefix, "delete", "Sessel01", "Uhr" }, "n\n", temp_.Path() / "data");
    // A "no" gives 1, whereas a missing terminal gives 2: the command was fine, but it was not
    // carried out.
    EXPECT_EQ(declined.ExitCode, 1);
    EXPECT_NE(
        declined.Err.find("  furniture\tSessel01\t\"Sessel \xc3\x84\"\n    1 uni-file, 2 textures, 1 preview "
                          "image and 1 surface file will be deleted.\n"),
        std::string::npos)
        << declined.Err;
    EXPECT_NE(declined.Err.find("Do you really want to delete these 2 items? [y/N]"), std::string::npos)
        << declined.Err;
    EXPECT_EQ(Snapshot(host_.Root), before) << "answered no";

    // One item and a German locale: the question takes its singular form, and "ja" is accepted
    // where the English prompt offers y.
    const TRun accepted = RunOnTerminal(
        { "--prefix", prefix, "delete", "Sessel01" }, "ja\n", temp_.Path() / "data", "de_DE.UTF-8");
    EXPECT_EQ(accepted.ExitCode, 0) << accepted.Err;
    // The literal is split because a hex escape takes in every hex digit that follows. Joined
    // together, the b and e of "bel" would become part of \xb6.
    EXPECT_NE(accepted.Err.find("Wollen Sie dieses M\xc3\xb6"
                                "bel wirklich l\xc3\xb6schen? [j/N]"),
        std::string::npos)
        << accepted.Err;
    EXPECT_NE(accepted.Err.find("Suche Uni-Datei ..."), std::string::npos) << accepted.Err;
    // Status texts and the question follow the language, but the result line does not. Comparing
    // the whole output also proves that the question went to standard error.
    EXPECT_EQ(accepted.Out, "deleted\tfurniture\tSessel01\n");
}

TEST_F(CliProcess, PlanChangesNothingAndTellsWhatWillGo)
{
    const auto before = Snapshot(host_.Root);
    // Both items have their blocks in the same script file, so that file is rewritten and not
    // deleted, and the second plan depends on the first.
    const TRun text = Cli({ "plan", "Tisch01:2", "Stuhl02", "--diff" });
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    for (const char* part :
        { "furniture\tTisch01:2\t\"Tisch\"\n  "
          "rewrite\tC:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni\tfurntisch01 4-10\n",
            "  surface\tC:\\Programme\\Plansmith\\Agency\\Srf\\glas.srf\t",
            "  registry\tSoftware\\vinta\\Plansmith\\1.0\\FurnitureK2\tTisch01:2\tremoved\n",
            "  1 uni-file will be changed; 3 textures, 1 preview image and 1 surface file will be deleted.\n",
            "--- a/C:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni\n",
            "-function furnTisch01 (px, py, pz, rot)\n",
            // The second plan sees the first one's change: the table's block is gone already.
            "furniture\tStuhl02\t\"St\xc3\xbchle\"\n  "
            "rewrite\tC:\\Programme\\Plansmith\\Import\\Ostrel{Moebel}.uni\tfurnstuhl02 10-15\n" })
        EXPECT_NE(text.Out.find(part), std::string::npos) << part << "\n" << text.Out;

    const TRun json = Cli({ "plan", "Sessel01", "--json" });
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const QJsonObject plan = json.Json()["plans"].toArray().first().toObject();
    const QJsonObject script = plan["scripts"].toArray().first().toObject();
    // The armchair's script file goes as a whole, unlike the file of the table, which also holds
    // the block of the chairs.
    EXPECT_EQ(script["action"].toString(), "delete");
    EXPECT_EQ(script["path"].toString(), "C:\\Programme\\Plansmith\\Import\\Ostrel{Sessel}.uni");
    // Two textures, one preview image and one surface file make 4, the same numbers the question
    // before a deletion gives. The script file is counted under scripts.
    EXPECT_EQ(plan["files"].toArray().size(), 4);
    EXPECT_EQ(plan["registry"].toObject()["result"].toString(), "removed");
    EXPECT_EQ(plan["registry"].toObject()["valueData"].toString(), "Sessel \u00c4");
    EXPECT_EQ(Snapshot(host_.Root), before) << "planning changed the prefix";

    EXPECT_EQ(Cli({ "plan" }).ExitCode, 2);
    // --diff belongs to plan; with list it is refused, not ignored.
    EXPECT_EQ(Cli({ "list", "--diff" }).ExitCode, 2);
}

TEST_F(CliProcess, HistoryListsEachDeletionsBundleAndRestorePutsThePrefixBack)
{
    // No extra variables are needed: Cli points each run at the same data folder, which is how
    // bundles written by delete are found by history and restore.
    const QStringList env;
    const auto before = Snapshot(host_.Root);
    ASSERT_EQ(Cli({ "delete", "Sessel01", "Tisch01:2", "--yes" }, env).ExitCode, 0);
    // Needed later to show that undoing the test's edit leads back to exactly this state.
    const auto afterDeletion = Snapshot(host_.Root);

    const TRun history = Cli({ "history", "--json" }, env);
    ASSERT_EQ(history.ExitCode, 0) << history.Err;
    const QJsonArray bundles = history.Json()["bundles"].toArray();
    // One bundle per item, not one per command, so the two can be restored independently.
    ASSERT_EQ(bundles.size(), 2) << history.Out;
    // Newest first: the table went last.
    EXPECT_EQ(bundles[0].toObject()["valueName"].toString(), "Tisch01:2");
    EXPECT_EQ(bundles[0].toObject()["state"].toString(), "complete");
    EXPECT_EQ(bundles[1].toObject()["displayText"].toString(), "Sessel \u00c4");
    const TRun text = Cli({ "history" }, env);
    EXPECT_NE(text.Out.find("\tfurniture\tcomplete\t\"Tisch\"\n"), std::string::npos) << text.Out;

    // A conflict: the rewritten script file changed since. Nothing is put back.
    const SampleHost::TSampleItem& table = SampleHost::FindItem(host_, "Tisch01:2");
    // The bytes as the deletion left them. They are kept so that the test can append a line to
    // cause the conflict and take it away again.
    const std::string rewritten = TestSupport::ReadAll(table.ScriptFile);
    {
        TestSupport::TTempDir scratch;
        fs::copy_file(scratch.Write("x", rewritten + "// edited\r\n"), table.ScriptFile,
            fs::copy_options::overwrite_existing);
    }
    const auto edited = Snapshot(host_.Root);
    // Without an ID the newest bundle is meant, here the table's, whose script file was just
    // edited.
    const TRun conflict = Cli({ "restore" }, env);
    EXPECT_EQ(conflict.ExitCode, 1);
    EXPECT_NE(conflict.Err.find("Ostrel{Moebel}.uni"), std::string::npos) << conflict.Err;
    EXPECT_EQ(Snapshot(host_.Root), edited) << "a conflict changes nothing";
    {
        TestSupport::TTempDir scratch;
        fs::copy_file(scratch.Write("x", rewritten), table.ScriptFile, fs::copy_options::overwrite_existing);
    }
    // Confirms that the refused restore and the test's own edit left no trace, so the next restore
    // starts from the state right after the deletion.
    EXPECT_EQ(Snapshot(host_.Root), afterDeletion);

    // The newest first, then the one named; then the prefix is as it was.
    const TRun newest = Cli({ "restore" }, env);
    EXPECT_EQ(newest.ExitCode, 0) << newest.Err;
    // Its steps on standard error, the registry entry after the files.
    const std::size_t script = newest.Err.find("  Writing back Ostrel{Moebel}.uni ...\n");
    EXPECT_NE(script, std::string::npos) << newest.Err;
    EXPECT_LT(script, newest.Err.find("  Restoring the registry entry ...\n")) << newest.Err;
    // The ID comes from the history read before the first restore; restoring one bundle must not
    // change the ID of another.
    const QString armchairId = bundles[1].toObject()["id"].toString();
    const TRun named = Cli({ "restore", armchairId, "--json" }, env);
    EXPECT_EQ(named.ExitCode, 0) << named.Err;
    EXPECT_TRUE(named.Json()["restored"].toBool());
    EXPECT_EQ(Snapshot(host_.Root), before);

    // The three refusals differ: a bundle already restored and an empty choice give 1, while an ID
    // that names no bundle is a wrong argument and gives 2.
    EXPECT_EQ(Cli({ "restore", armchairId }, env).ExitCode, 1) << "restored already";
    EXPECT_EQ(Cli({ "restore", "no-such-bundle" }, env).ExitCode, 2);
    EXPECT_EQ(Cli({ "restore" }, env).ExitCode, 1) << "nothing left to restore";
}

// Several IDs restore in one all-or-nothing run; a bundle that cannot be read is listed
// as damaged with its reason, never left out.
TEST_F(CliProcess, RestoreTakesSeveralBundlesAndHistoryNamesTheDamagedOnes)
{
    const auto before = Snapshot(host_.Root);
    ASSERT_EQ(Cli({ "delete", "Sessel01", "Tisch01:2", "--yes" }).ExitCode, 0);
    // The folder has the place and name pattern of a bundle below the data folder, so history
    // comes across it like any other.
    const fs::path damaged
        = temp_.Path() / "data" / "zorvik" / "deleted" / "20260101T000000.000Z-furniture-Broken";
    fs::create_directories(damaged / "files");
    // The manifest exists but does not parse, so this bundle is damaged and not merely incomplete.
    temp_.Write(damaged / "manifest.json", "{ not json");

    const TRun history = Cli({ "history", "--json" });
    ASSERT_EQ(history.ExitCode, 0) << history.Err;
    const QJsonArray bundles = history.Json()["bundles"].toArray();
    // Still 2: the damaged bundle is in a list of its own and does not mix with those that can be
    // restored.
    ASSERT_EQ(bundles.size(), 2) << history.Out;
    const QJsonArray broken = history.Json()["damaged"].toArray();
    ASSERT_EQ(broken.size(), 1) << history.Out;
    EXPECT_EQ(broken[0].toObject()["id"].toString(), QString::fromStdString(damaged.filename().string()));
    EXPECT_FALSE(broken[0].toObject()["reason"].toString().isEmpty());
    const TRun text = Cli({ "history" });
    // The two columns between ID and state are empty. The kind is not guessed from the folder
    // name, although "furniture" is part of it.
    EXPECT_NE(text.Out.find("-furniture-Broken\t\t\tdamaged\t"), std::string::npos) << text.Out;

    // Both IDs go into one command, in the order of the history, newest first.
    const TRun both = Cli({ "restore", bundles[0].toObject()["id"].toString(),
        bundles[1].toObject()["id"].toString(), "--json" });
    EXPECT_EQ(both.ExitCode, 0) << both.Err;
    EXPECT_TRUE(both.Json()["restored"].toBool());
    EXPECT_EQ(both.Json()["bundles"].toArray().size(), 2);
    fs::remove_all(damaged);
    EXPECT_EQ(Snapshot(host_.Root), before);
}

TEST(CliPrefix, NoInstallationAndWhereThePrefixComesFrom)
{
    TestSupport::TTempDir temp;
    SampleHost::TSampleOptions options;
    // Gives a prefix without the planner, so the failures below come from the missing installation
    // and not from a missing folder.
    options.WithInstallation = false;
    const auto bare = SampleHost::WriteSampleHost(temp.Path() / "bare", options);
    const auto full = SampleHost::WriteSampleHost(temp.Path() / "full");
    const QString barePath = QString::fromStdString(bare.Root.string());
    const QString fullPath = QString::fromStdString(full.Root.string());
    // This folder is never created, so a run that falls back to HOME finds nothing in it.
    const QString home = QString::fromStdString((temp.Path() / "home").string());

    const TRun none = RunCli({ "--prefix", barePath, "list" });
    EXPECT_EQ(none.ExitCode, 4);
    EXPECT_NE(none.Err.find("No Ostrel installation found."), std::string::npos) << none.Err;
    // A prefix folder that does not exist gives the same code 4 as one without the planner.
    EXPECT_EQ(
        RunCli({ "--prefix", QString::fromStdString((temp.Path() / "missing").string()), "audit" }).ExitCode,
        4);
    EXPECT_EQ(RunCli({ "list" }, { "HOME=" + home }).ExitCode, 4) << "~/.wine of an empty home";
    // The same HOME gave 4 in the line before; 0 here shows that WINEPREFIX is asked ahead of it.
    EXPECT_EQ(RunCli({ "list" }, { "WINEPREFIX=" + fullPath, "HOME=" + home }).ExitCode, 0);
    // The option names the bare prefix and the variable the full one. Were the variable stronger,
    // the list would succeed with 0.
    EXPECT_EQ(RunCli({ "--prefix", barePath, "list" }, { "WINEPREFIX=" + fullPath }).ExitCode, 4)
        << "--prefix before WINEPREFIX";

    const TRun german = RunCli({ "--prefix", barePath, "list" }, { "LANG=de_DE.UTF-8" });
    EXPECT_NE(german.Err.find("Keine Ostrel-Installation gefunden."), std::string::npos) << german.Err;
}

// The collator and the YAML reader are modules beside the program, loaded when a command
// needs them: a plan of one item needs neither, a list the collator, found relative to
// wherever the program is.
TEST_F(CliProcess, ModulesLoadOnlyWhenACommandNeedsThemAndAreFoundBesideTheProgram)
{
    // The program is copied alone into a new folder, so no module lies beside it at first. Were
    // modules looked up by a fixed path, the copy would still find the built ones and the failure
    // below would not occur.
    const fs::path bin = temp_.Path() / "copy" / "bin";
    fs::create_directories(bin);
    fs::copy_file(ZORVIK_CLI, bin / "zorvik-cli");
    const QString copy = QString::fromStdString((bin / "zorvik-cli").string());
    const QStringList data { "XDG_DATA_HOME=" + QString::fromStdString((temp_.Path() / "data").string()) };
    // Cli starts the program at its build location, so this lambda repeats its prefix and data
    // folder for the copy.
    const auto run = [&](QStringList arguments, const QStringList& env = {}) {
        arguments.prepend(prefix_);
        arguments.prepend("--prefix");
        return CliTest::RunCliAt(copy, arguments, data + env);
    };
    // Runs while the modules are absent, so success shows that plan does not load them. The output
    // must equal that of the program in its usual place.
    const CliTest::TRun plan = run({ "plan", "Tisch01:2" });
    EXPECT_EQ(plan.ExitCode, 0) << plan.Err;
    EXPECT_EQ(plan.Out, Cli({ "plan", "Tisch01:2" }).Out);

    // Resolves "." and ".." in the text alone, without needing the folder, which is created
    // further down. The path has to match the one in the message character for character.
    const fs::path modules = (bin / ZORVIK_MODULE_DIR).lexically_normal();
    const CliTest::TRun missing = run({ "list" });
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(
        missing.Err.find("the module " + (modules / "zorvik-collation.so").string() + " cannot be loaded ("),
        std::string::npos)
        << missing.Err;
    EXPECT_NE(missing.Err.find("reinstalling zorvik puts it back"), std::string::npos) << missing.Err;
    const CliTest::TRun german = run({ "list" }, { "LANG=de_DE.UTF-8" });
    EXPECT_NE(german.Err.find("eine Neuinstallation von zorvik stellt es wieder her"), std::string::npos)
        << german.Err;

    fs::create_directories(modules);
    // The collation module is the one put in place. The YAML module stays absent, and list must
    // work without it.
    fs::copy_file(ZORVIK_COLLATION_MODULE, modules / "zorvik-collation.so");
    const CliTest::TRun list = run({ "list" });
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_EQ(list.Out, Cli({ "list" }).Out);
}

TEST_F(CliProcess, AuditReportsEachPlantedFindingOnce)
{
    // Four faults are planted below, one for each list of the report. Each must appear in its own
    // list and in no other.
    const fs::path import = host_.ImportDir;
    const fs::path agency = host_.AgencyDir;
    // An entry whose block no script holds.
    AddValue(host_.UserHive, kFurnitureSection, "\"Geist\"=\"Geist\"");
    // A block no entry names, using only names that files provide.
    TestSupport::TTempDir scratch;
    fs::copy_file(scratch.Write("w",
                      "function furnWaise(px, py, pz, rot)\r\n{\r\n\tfurnsetmat(__furntex(\"Kiefer.jpg\"),"
                      "\"holz\",0,0);\r\nfurnend();\r\n"),
        import / "Ostrel{Waise}.uni");
    // A name no file provides: the armchair's leather texture is gone.
    ASSERT_TRUE(fs::remove(agency / "JPG" / "Stoffe" / "Leder_Braun.JPG"));
    // A file nothing names.
    fs::create_directories(agency / "JPG" / "Reste");
    // The file lies inside a tree the audit searches, and no script or entry names it.
    fs::copy_file(scratch.Write("v", "x"), agency / "JPG" / "Reste" / "verwaist.jpg");

    const TRun run = Cli({ "audit", "--json" });
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const QJsonObject report = run.Json();
    const QJsonArray entries = report["entriesWithoutBlock"].toArray();
    // Exactly one entry shows that the sample itself adds no finding and that the planted one is
    // not repeated.
    ASSERT_EQ(entries.size(), 1) << run.Out;
    EXPECT_EQ(entries.first().toObject()["valueName"].toString(), "Geist");
    const QJsonArray blocks = report["blocksWithoutEntry"].toArray();
    ASSERT_EQ(blocks.size(), 1) << run.Out;
    // Names are reported in lower case: the script says furnWaise, the report furnwaise, and
    // likewise Leder_Braun.JPG becomes leder_braun.jpg.
    EXPECT_EQ(blocks.first().toObject()["block"].toString(), "furnwaise");
    EXPECT_EQ(blocks.first().toObject()["script"].toString(),
        "C:\\Programme\\Plansmith\\Import\\Ostrel{Waise}.uni");
    const QJsonArray missing = report["missingFiles"].toArray();
    ASSERT_EQ(missing.size(), 1) << run.Out;
    EXPECT_EQ(missing.first().toObject()["name"].toString(), "leder_braun.jpg");
    // The missing file is traced back to the block that names it, here that of the armchair.
    EXPECT_EQ(missing.first().toObject()["usedBy"].toArray().first().toObject()["block"].toString(),
        "furnsessel01");
    const QJsonArray unreferenced = report["unreferencedFiles"].toArray();
    // The leftover picture alone is unreferenced. A file used by the block without an entry still
    // counts as named, so Kiefer.jpg is not listed.
    ASSERT_EQ(unreferenced.size(), 1) << run.Out;
    EXPECT_EQ(unreferenced.first().toString(), "C:\\Programme\\Plansmith\\Agency\\JPG\\Reste\\verwaist.jpg");
    EXPECT_TRUE(fs::exists(agency / "JPG" / "Reste" / "verwaist.jpg")) << "reported, never deleted";

    // The second run reports the same state in text form and again gives 1, the code for an audit
    // with findings.
    const TRun text = Cli({ "audit" });
    EXPECT_EQ(text.ExitCode, 1);
    EXPECT_NE(text.Out.find(
                  "Unreferenced (not deleted): C:\\Programme\\Plansmith\\Agency\\JPG\\Reste\\verwaist.jpg\n"),
        std::string::npos)
        << text.Out;
}

} // namespace
