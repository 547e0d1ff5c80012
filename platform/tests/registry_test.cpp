// SPDX-License-Identifier: MIT
#include "registry.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Platform;
using TestSupport::ReadAll;
using TestSupport::TTempDir;

namespace {

// A hive as Wine 8 writes it (header, #arch, key sections with their #time lines), plus a
// duplicated section.
const std::string kWine8Hive = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\vinta\\Plansmith\\1.0\\Directories] 1797901470
#time=1dd91b06639fb98
"Agency"="C:\\Programme\\Plansmith\\Agency"
"ImportUNI"=str(2):"%USERPROFILE%\\Import"
"PathName"="C:\\Programme\\Plansmith"

[Software\\vinta\\Plansmith\\1.0\\FurnitureK2] 1797901486
#time=1dd91b06f952564
@="Default"
"Exp"=str(2):""
"Sessel01:2"="Sessel \"Bequem\" \xc4 \xf6 \xdf \x20ac"
"tab"="a\tb"
"Zahl"=dword:0000002a
"\x00c4bc"="\x00c4a \x00d6f \x00dc1 x"

[Software\\vinta\\Plansmith\\1.0\\GadgetsK2] 1797901471
"Bin"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\
  18,19,1a,1b,1c,1d,1e,1f,20
"Multi"=str(7):"a\0b\0"
"Vase"=""
"Nul"="vor\0nach"

[Software\\vinta\\Plansmith\\1.0\\GadgetsK2] 1797901472
"Broken"=hex:01,zz
"Later"="spaeter"
)";

// Key paths as callers give them, with single backslashes once the C++ escapes are resolved; the
// section lines of the hive double each backslash.
constexpr const char* kFurniture = "Software\\vinta\\Plansmith\\1.0\\FurnitureK2";
// This key has two sections in kWine8Hive: "Bin", "Multi", "Vase" and "Nul" stand in the first,
// "Broken" and "Later" in the second.
constexpr const char* kGadgets = "Software\\vinta\\Plansmith\\1.0\\GadgetsK2";

// Builds the expected file by cutting the first occurrence of part out of a copy of text. If part
// is absent the test is marked as failed and the text comes back whole, since erasing at npos
// would throw.
std::string Without(std::string text, std::string_view part)
{
    const auto at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos)
        text.erase(at, part.size());
    return text;
}

// Counts the direct entries of a folder, hidden ones included, without going into subfolders. The
// tests use it to notice temporary files left beside the hive.
std::size_t EntryCount(const std::filesystem::path& dir)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

// A prefix folder with user.reg, and a /tmp stand-in for the server check.
struct TPrefix {
    // Must stay the first member: Root and TmpRoot are initialized from it, in the order of
    // declaration, and it is destroyed after them.
    TTempDir Temp;
    std::filesystem::path Root = Temp.Path() / "prefix";
    std::filesystem::path TmpRoot = Temp.Path() / "tmp";

    // The folders are made before the hive is written into one of them. TmpRoot starts out empty,
    // so no server counts as running until a test builds its folder there. An empty hive text
    // still leaves a user.reg.
    explicit TPrefix(std::string_view hive)
    {
        std::filesystem::create_directories(Root);
        std::filesystem::create_directories(TmpRoot);
        Temp.Write("prefix/user.reg", hive);
    }
    TWinePrefix Prefix() const { return TWinePrefix(Root); }
    std::filesystem::path Hive() const { return Root / "user.reg"; }
    // Passes TmpRoot along, so the check for a running server looks there and not in the real /tmp
    // of the machine.
    TRegistry Registry() const { return TRegistry(Prefix(), TmpRoot); }
    // Writes bytes of the hive's own size over it, keeping its inode and times: a file that
    // only a reading of its bytes tells from the one before.
    void RewriteKeepingTime(const std::string& bytes) const
    {
        struct stat st { };
        ASSERT_EQ(::stat(Hive().c_str(), &st), 0);
        // Another size would by itself make a scope read the file anew, and the callers want to
        // rule that out. A failed ASSERT leaves only this method, not the calling test.
        ASSERT_EQ(static_cast<std::size_t>(st.st_size), bytes.size());
        // Opened without O_TRUNC or O_CREAT: the bytes are overwritten in the same inode, and as
        // the sizes agree nothing of the old text is left.
        const int fd = ::open(Hive().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        // Puts back the access and modification times to the nanosecond. The change time cannot be
        // set this way, so the tests that expect a reused snapshot also require that it is not
        // compared.
        const struct timespec times[2] = { st.st_atim, st.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, Hive().c_str(), times, 0), 0);
    }
};

} // namespace

TEST(Registry, ReadsEveryTextValueOfAWine8Hive)
{
    TPrefix host(kWine8Hive);
    TRegistry registry(host.Prefix(), host.TmpRoot);
    // The key is asked for in another mix of cases than its section line has, so key paths must be
    // compared ignoring case.
    ASSERT_TRUE(registry.OpenKeyReadOnly("software\\VINTA\\plansmith\\1.0\\furniturek2"));
    struct Case {
        std::string name;
        std::string text;
    };
    // Texts come back as CP1252 bytes: \xc4 in the hive gives the one byte c4, and \x20ac gives
    // 80. The literals below are split because a C++ hex escape takes in every hex digit after it:
    // "\xe4BC" in one piece would be a single number.
    const Case cases[] = {
        { "", "Default" }, { "EXP", "" }, { "sessel01:2", "Sessel \"Bequem\" \xc4 \xf6 \xdf \x80" },
        { "tab", "a\tb" },
        { "\xe4"
          "BC",
            "\xc4"
            "a \xd6"
            "f \xdc"
            "1 x" }, // CP1252 names, compared ignoring case
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(registry.ValueExists(c.name)) << c.name;
        EXPECT_EQ(registry.ReadString(c.name), c.text) << c.name;
    }
    // Only the start of the stored name "Sessel01:2", so it must not match.
    EXPECT_FALSE(registry.ValueExists("Sessel01"));
    // The value exists but is a dword; it raises and is not turned into the text "42".
    EXPECT_THROW(registry.ReadString("Zahl"), ERegistryError);

    // The entry already in the list shows that GetValueNames appends and does not clear. The names
    // follow in file order, the default value as an empty name, and values that are not text are
    // listed too.
    std::vector<std::string> names { "kept" };
    registry.GetValueNames(names);
    EXPECT_EQ(names,
        (std::vector<std::string> { "kept", "", "Exp", "Sessel01:2", "tab", "Zahl",
            "\xc4"
            "bc" }));

    ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets)); // reopening closes the other key
    EXPECT_EQ(registry.ReadString("Vase"), "");
    // The stored text is "vor\0nach"; reading ends at the NUL.
    EXPECT_EQ(registry.ReadString("Nul"), "vor");
    EXPECT_EQ(registry.ReadString("Later"), "spaeter"); // from the second section of the key
    for (const auto* notText : { "Bin", "Multi" }) {
        EXPECT_TRUE(registry.ValueExists(notText)) << notText;
        EXPECT_THROW(registry.ReadString(notText), ERegistryError) << notText;
    }
    // Regression: the type was checked before the data, so a value without data (here
    // the empty value Wine makes of a line it cannot parse) raised instead of reading as
    // empty text.
    EXPECT_TRUE(registry.ValueExists("Broken"));
    EXPECT_EQ(registry.ReadString("Broken"), "");
    // Without an open key ReadString raises, unlike for a value that is missing from an open key,
    // which reads as empty text.
    registry.CloseKey();
    EXPECT_FALSE(registry.ValueExists("Vase"));
    EXPECT_THROW(registry.ReadString("Vase"), ERegistryError);
}

TEST(Registry, EachOpenReadsTheFileAgain)
{
    TPrefix host(kWine8Hive);
    TRegistry registry(host.Prefix(), host.TmpRoot);
    ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
    EXPECT_FALSE(registry.ValueExists("Neu"));
    // Changes the file while the key is open. The new value stands in a third section of the same
    // key, which the next opening has to join to the other two.
    host.Temp.Write("prefix/user.reg",
        kWine8Hive + "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2]\n\"Neu\"=\"n\"\n");
    // The open key goes on answering from what was read when it was opened.
    EXPECT_FALSE(registry.ValueExists("Neu"));
    ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
    EXPECT_EQ(registry.ReadString("Neu"), "n");
}

// A hive of many pieces (the key in several sections, one near the end, names and texts
// with escapes) reads alike piece by piece and from a scope's snapshot of the whole file.
TEST(Registry, ALargeHiveReadsAlikeInPiecesAndFromASnapshot)
{
    std::string hive = kWine8Hive;
    // Grows the hive to at least 1 MiB. Each filler section has a text that looks like a section
    // line inside its quotes and a hex value continued on a second line, neither of which may
    // confuse the search for sections.
    for (int k = 0; hive.size() < (1u << 20); ++k)
        hive += "\n[Software\\\\Filler" + std::to_string(k) + "] 1\n\"Text\"=\"[" + std::string(200, 'x')
            + "]\"\n\"Bin\"=hex:01,\\\n  02\n";
    // The same key as kFurniture in other case, so the 2000 values that follow belong to it
    // although the filler sections stand between.
    hive += "\n[SOFTWARE\\\\vinta\\\\Plansmith\\\\1.0\\\\furniturek2] 1797901490\n";
    for (int v = 0; v < 2000; ++v)
        hive += "\"Stuhl" + std::to_string(v) + ":2\"=\"Stuhl \\x00e4 " + std::to_string(v) + "\"\n";
    // A second text for a value from the first section, then one more section, so that the key
    // does not end together with the file.
    hive += "\"Sessel01:2\"=\"neu\"\n\n[Software\\\\Zzz] 1\n";
    TPrefix host(hive);
    // Opens the key through a new registry each time and returns its names and texts as a pair, so
    // that two ways of reading compare in one step.
    const auto read = [&host] {
        TRegistry registry = host.Registry();
        EXPECT_TRUE(registry.OpenKeyReadOnly(kFurniture));
        std::vector<std::string> names;
        registry.GetValueNames(names);
        std::vector<std::string> texts;
        // "Zahl" is a dword and would raise in ReadString; an empty text in its place keeps both
        // lists at the same length.
        for (const auto& name : names)
            texts.push_back(name == "Zahl" ? "" : registry.ReadString(name));
        return std::pair { names, texts };
    };
    const auto inPieces = read();
    // The first section gives 6 names and the late one 2000. The repeated "Sessel01:2" is not
    // listed again: it keeps its place at index 2 but takes the later text, so "Stuhl0:2" comes at
    // index 6.
    ASSERT_EQ(inPieces.first.size(), 6u + 2000u);
    EXPECT_EQ(inPieces.first[6], "Stuhl0:2");
    EXPECT_EQ(inPieces.second[6], "Stuhl \xe4 0");
    EXPECT_EQ(inPieces.second[2], "neu") << "the last occurrence's text";
    {
        const THiveReadScope scope;
        EXPECT_EQ(read(), inPieces);
    }
    // The raw lines come back undecoded, one for each occurrence and in file order, where
    // ReadString gives only the last text.
    const auto lines = ReadValueLines(host.Prefix(), kFurniture, "Sessel01:2");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
        "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\" \\xc4 \\xf6 \\xdf \\x20ac\"\n\"Sessel01:2\"=\"neu\"\n");
}

// Within a read scope the hive is read once for as long as the file stays as it was read;
// a change of its size or time, a writable opening and the end of the scope read it anew.
TEST(Registry, ReadScopeReusesTheHiveOnlyWhileTheFileIsUnchanged)
{
    TPrefix host(kWine8Hive);
    std::string changed = kWine8Hive;
    // Both strings are 9 bytes long, so the file keeps its size, as RewriteKeepingTime demands.
    changed.replace(changed.find("\"Vase\"=\"\""), 9, "\"Vas2\"=\"\"");
    ASSERT_EQ(changed.size(), kWine8Hive.size());
    // The same inode, size and modification time, other bytes: only a snapshot reads "Vase".
    {
        // The scope is not handed to the registry; it works by being alive, so the inner block
        // decides how long the snapshot can be reused.
        const THiveReadScope scope;
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        // By now the first opening has taken its snapshot, so from here on the snapshot and the
        // file differ while size and modification time agree.
        host.RewriteKeepingTime(changed);
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_TRUE(registry.ValueExists("Vase")) << "the snapshot is reused";
        // Opening for changing must see the real file, so it bypasses the snapshot and finds
        // "Vas2".
        ASSERT_TRUE(registry.OpenKey(kGadgets));
        EXPECT_TRUE(registry.ValueExists("Vas2")) << "an opening for changing reads the file";
        // One newline more changes the size, which is enough for the read-only opening to drop the
        // snapshot.
        host.Temp.Write("prefix/user.reg", changed + "\n");
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_TRUE(registry.ValueExists("Vas2")) << "a changed size reads the file anew";
    }
    // The added newline matches the size of the file just written. Size and time again equal those
    // last read inside the scope, so only the end of the scope can explain that "Vase" is found.
    host.RewriteKeepingTime(kWine8Hive + "\n");
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
    EXPECT_TRUE(registry.ValueExists("Vase")) << "no scope, no snapshot";
}

// A scope given its keys finds them in one pass over each reading of the hive: each
// opening of one of them reads what a reading of the file gives, a key opened again or
// not among them is looked up as without keys, and a changed file is read and passed
// over anew.
TEST(Registry, ReadScopeWithKeysReadsWhatTheFileHolds)
{
    TPrefix host(kWine8Hive);
    const auto names = [](TRegistry& registry) {
        std::vector<std::string> list;
        registry.GetValueNames(list);
        return list;
    };
    // Without a scope these openings read the file itself, and their lists serve as the reference
    // for the scope below.
    TRegistry plain = host.Registry();
    ASSERT_TRUE(plain.OpenKeyReadOnly(kGadgets));
    const std::vector<std::string> gadgets = names(plain);
    // Four names from the first section of the key and two from the second.
    ASSERT_EQ(gadgets.size(), 6u);
    ASSERT_TRUE(plain.OpenKeyReadOnly(kFurniture));
    const std::vector<std::string> furniture = names(plain);
    {
        // The list may name a key that the hive lacks; the others are found all the same.
        const THiveReadScope scope({ kFurniture, kGadgets, "Software\\vinta\\Missing", "" });
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_EQ(names(registry), gadgets);
        EXPECT_EQ(registry.ReadString("Later"), "spaeter");
        // The file as the pass read it, by its state: the furniture key comes from the pass.
        std::string renamed = kWine8Hive;
        // Replaces 5 bytes by 5 others, so the rewritten file looks unchanged. The furniture key
        // has not been opened in this scope yet, so finding "tab" shows that the pass over the
        // first reading had already collected it.
        renamed.replace(renamed.find("\"tab\""), 5, "\"tac\"");
        host.RewriteKeepingTime(renamed);
        ASSERT_TRUE(registry.OpenKeyReadOnly(kFurniture));
        EXPECT_TRUE(registry.ValueExists("tab")) << "the pass is reused";
        EXPECT_FALSE(registry.ValueExists("tac"));
        // The rewriting touched only the furniture key, so the gadget names must agree with the
        // reference.
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets)) << "opened again";
        EXPECT_EQ(names(registry), gadgets);
        // Being in the scope's list does not make a key exist: the failure is NoKey, as without a
        // scope.
        EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\vinta\\Missing"));
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::NoKey);
        // This key is not in the scope's list and still has to be found.
        ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\vinta\\Plansmith\\1.0\\Directories"));
        EXPECT_EQ(registry.ReadString("PathName"), "C:\\Programme\\Plansmith");

        // Another size: read and passed over anew, the furniture key found in the new file.
        std::string changed = kWine8Hive;
        // "Tisch" is two bytes longer than "tab", so the size changes and the scope cannot take
        // the file for the one it read.
        changed.replace(changed.find("\"tab\""), 5, "\"Tisch\"");
        host.Temp.Write("prefix/user.reg", changed);
        ASSERT_TRUE(registry.OpenKeyReadOnly(kFurniture));
        EXPECT_TRUE(registry.ValueExists("Tisch"));
        EXPECT_FALSE(registry.ValueExists("tab"));
        // One name was exchanged and none added, so the count stays as it was.
        EXPECT_EQ(names(registry).size(), furniture.size());

        // What the scope found in the earlier file must not hide that the present one has a header
        // that is not accepted.
        host.Temp.Write("prefix/user.reg", "WINE REGISTRY Version 1\n");
        EXPECT_FALSE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::Unparseable);
    }
}

// One-value openings of the names a scope was given take a copy of what its one pass kept
// while the file is as the pass read it (by its state), as often as asked, and answer as
// outside a scope: any case, a name that reads with '?'. A name the scope was not given,
// an opening of every value and a changed file read the file as it is now.
TEST(Registry, ReadScopeWithNamedKeysServesOneValueOpeningsFromItsPass)
{
    constexpr const char* kDirectories = "Software\\vinta\\Plansmith\\1.0\\Directories";
    TPrefix host(kWine8Hive);
    {
        const THiveReadScope scope({ kDirectories }, { kFurniture, kGadgets }, { "Sessel01:2", "Vase" });
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKeyReadOnly(kDirectories)); // the pass
        std::string renamed = kWine8Hive;
        renamed.replace(renamed.find("\"Vase\""), 6, "\"Vasf\"");
        host.RewriteKeepingTime(renamed);
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets, "vase"));
            EXPECT_TRUE(registry.ValueExists("vase")) << "from the pass";
            EXPECT_EQ(registry.StoredName("vase"), "Vase");
            ASSERT_TRUE(registry.OpenKeyReadOnly(kFurniture, "Sessel01:2"));
            EXPECT_EQ(registry.ReadString("Sessel01:2"), "Sessel \"Bequem\" \xc4 \xf6 \xdf \x80");
            ASSERT_TRUE(registry.OpenKeyReadOnly(kFurniture, "Vase"));
            EXPECT_FALSE(registry.ValueExists("Vase"));
        }
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets, "Vasf"));
        EXPECT_TRUE(registry.ValueExists("Vasf")) << "not given to the scope";
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_TRUE(registry.ValueExists("Vasf")) << "every value";
        EXPECT_FALSE(registry.ValueExists("Vase"));

        host.Temp.Write("prefix/user.reg", Without(kWine8Hive, "\"Vase\"=\"\"\n"));
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets, "Vase"));
        EXPECT_FALSE(registry.ValueExists("Vase")) << "passed over anew";
    }
    TPrefix lossy("WINE REGISTRY Version 2\n[K]\n\"a\\x4e00\"=\"eins\"\n\"b\"=\"zwei\"\n");
    const THiveReadScope scope({}, { "K" }, { "A?" });
    TRegistry registry = lossy.Registry();
    ASSERT_TRUE(registry.OpenKeyReadOnly("K", "A?"));
    EXPECT_EQ(registry.ReadString("a?"), "eins");
}

TEST(Registry, OpeningFailsWithoutCreatingAnything)
{
    {
        // A prefix folder without user.reg; the same folder also serves as the place where servers
        // are looked for.
        TTempDir empty;
        TRegistry registry(TWinePrefix(empty.Path()), empty.Path());
        EXPECT_FALSE(registry.OpenKey(kGadgets));
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::NoHive);
        EXPECT_FALSE(registry.DeleteValue("Vase"));
        // Neither the failed opening nor the refused delete may leave a hive or a temporary file
        // behind.
        EXPECT_EQ(EntryCount(empty.Path()), 0u);
    }
    struct Case {
        std::string hive;
        std::string key;
        TRegistryFailure failure;
    };
    // "GadgetsK" is the beginning of an existing key name and must not match it. The third hive
    // differs from a good one in its first line alone. An empty file counts as Unparseable, not as
    // NoHive, because the file is there.
    const Case cases[] = {
        { kWine8Hive, "Software\\vinta\\Plansmith\\1.0\\Missing", TRegistryFailure::NoKey },
        { kWine8Hive, "Software\\vinta\\Plansmith\\1.0\\GadgetsK", TRegistryFailure::NoKey },
        { "WINE REGISTRY Version 1\n" + kWine8Hive.substr(kWine8Hive.find('\n') + 1), kGadgets,
            TRegistryFailure::Unparseable },
        { "", kGadgets, TRegistryFailure::Unparseable },
    };
    // Both ways of opening have to fail in each case. A delete after that is refused, and the file
    // keeps its bytes and stays the only entry of the prefix.
    for (const auto& c : cases) {
        TPrefix host(c.hive);
        TRegistry registry = host.Registry();
        EXPECT_FALSE(registry.OpenKey(c.key)) << c.key;
        EXPECT_EQ(registry.LastFailure(), c.failure) << c.key;
        EXPECT_FALSE(registry.OpenKeyReadOnly(c.key)) << c.key;
        EXPECT_FALSE(registry.DeleteValue("Vase"));
        EXPECT_EQ(ReadAll(host.Hive()), c.hive);
        EXPECT_EQ(EntryCount(host.Root), 1u);
    }
    TPrefix host(kWine8Hive);
    TRegistry registry = host.Registry();
    // The key exists through the sections below it, such as Directories. The successful opening
    // leaves None as the last failure.
    ASSERT_TRUE(registry.OpenKey("Software\\vinta")); // a parent without a section of its own
    EXPECT_EQ(registry.LastFailure(), TRegistryFailure::None);
}

TEST(Registry, DeleteChangesOnlyThatValuesLines)
{
    struct Case {
        const char* key;
        std::string name;
        std::string lines; // what must go, and nothing else
    };
    // Names are given in other case where that matters ("VASE"). A hex value goes together with
    // its continuation line, and a value whose data cannot be parsed is still removed by its line.
    const Case cases[] = {
        { kGadgets, "VASE", "\"Vase\"=\"\"\n" },
        { kGadgets, "Bin",
            "\"Bin\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
            "  18,19,1a,1b,1c,1d,1e,1f,20\n" },
        { kGadgets, "Broken", "\"Broken\"=hex:01,zz\n" },
        { kFurniture, "", "@=\"Default\"\n" },
        { kFurniture,
            "\xc4"
            "BC",
            "\"\\x00c4bc\"=\"\\x00c4a \\x00d6f \\x00dc1 x\"\n" },
        { kFurniture, "Sessel01:2", "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\" \\xc4 \\xf6 \\xdf \\x20ac\"\n" },
    };
    for (const auto& c : cases) {
        TPrefix host(kWine8Hive);
        // Sets a particular mode, so that a hive replaced by a newly made file shows whether the
        // old mode was carried over.
        chmod(host.Hive().c_str(), 0640);
        {
            // The registry lives in a block of its own, so the file is compared only after its
            // destructor has run.
            TRegistry registry = host.Registry();
            ASSERT_TRUE(registry.OpenKey(c.key));
            ASSERT_TRUE(registry.ValueExists(c.name));
            EXPECT_TRUE(registry.DeleteValue(c.name)) << c.name;
            // The open key follows the deletion without being opened again, and a second delete of
            // the same name reports false.
            EXPECT_FALSE(registry.ValueExists(c.name));
            EXPECT_FALSE(registry.DeleteValue(c.name));
        }
        EXPECT_EQ(ReadAll(host.Hive()), Without(kWine8Hive, c.lines)) << c.name;
        struct stat st { };
        ASSERT_EQ(stat(host.Hive().c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions to compare.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(EntryCount(host.Root), 1u) << "no temporary file left";
    }
}

// A deletion takes the values the restore lines were read from, and the opening found,
// only while the file is as it was then: bytes rewritten in place, even with the same size
// and modification time, are looked up afresh, and the value's lines are cut from the file
// as it is now. Also when the value is the file's last line, without a line end.
TEST(Registry, DeleteCutsTheValueFromTheFileAsItIsNow)
{
    for (const bool rewrite : { false, true }) {
        TPrefix host(kWine8Hive);
        // The same size, the value's line one byte further on.
        std::string changed = kWine8Hive;
        changed.replace(changed.find("\"Vase\"=\"\""), 9, "\"Vase\"=\"x\"");
        changed.replace(changed.find("\"Later\"=\"spaeter\""), 17, "\"Later\"=\"spaete\"");
        ASSERT_TRUE(ReadValueLines(host.Prefix(), kGadgets, "Later"));
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKey(kGadgets));
        if (rewrite)
            host.RewriteKeepingTime(changed);
        EXPECT_TRUE(registry.DeleteValue("Later"));
        EXPECT_EQ(ReadAll(host.Hive()),
            rewrite ? Without(changed, "\"Later\"=\"spaete\"\n")
                    : Without(kWine8Hive, "\"Later\"=\"spaeter\"\n"))
            << rewrite;
    }
    std::string unterminated = kWine8Hive;
    unterminated.pop_back();
    TPrefix host(unterminated);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey(kGadgets));
    EXPECT_TRUE(registry.DeleteValue("Later"));
    EXPECT_EQ(ReadAll(host.Hive()), Without(unterminated, "\"Later\"=\"spaeter\""));
}

// Texts read the same in the key's order, backwards, by other case, and after a deletion
// has moved the values after it.
TEST(Registry, TextsReadAlikeInAnyOrder)
{
    TPrefix host(kWine8Hive);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey(kFurniture));
    const std::pair<std::string, std::string> texts[] = { { "", "Default" }, { "Exp", "" },
        { "Sessel01:2", "Sessel \"Bequem\" \xc4 \xf6 \xdf \x80" }, { "tab", "a\tb" } };
    // First in file order, then backwards, so that a lookup going on from the last value found
    // must also be able to go back.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(registry.ReadString(name), text) << name;
    for (auto it = std::rbegin(texts); it != std::rend(texts); ++it)
        EXPECT_EQ(registry.ReadString(it->first), it->second) << it->first;
    EXPECT_EQ(registry.ReadString("SESSEL01:2"), texts[2].second);
    EXPECT_EQ(registry.ReadString("TAB"), "a\tb");
    // Removes a value from the middle, so that those after it move up; "tab" and "Sessel01:2" must
    // still give their own texts.
    ASSERT_TRUE(registry.DeleteValue("exp"));
    EXPECT_EQ(registry.ReadString(""), "Default");
    EXPECT_EQ(registry.ReadString("Sessel01:2"), texts[2].second);
    // A value that is gone from an open key reads as empty text; ReadString does not raise for it.
    EXPECT_EQ(registry.ReadString("Exp"), "");
    EXPECT_FALSE(registry.ValueExists("Exp"));
    EXPECT_EQ(registry.ReadString("tab"), "a\tb");
}

// Every text value of a key, read three ways: name by name (GetValueNames, ReadString), in
// one pass (ReadStrings) and last first, giving the key's room back (TakeStrings); and one
// value's opening answers for any other name as an opening of them all. Cases: Wine's
// forms, names that read with '?', and a key of more than a megabyte, with and without a
// name given twice far apart.
TEST(Registry, TextValuesReadAlikeByNameInOnePassAndLastFirst)
{
    const std::string lossy
        = "WINE REGISTRY Version 2\n[K]\n\"a\\x4e00\"=\"\\x4e00 eins\"\n\"b\\x4e00\"=\"1\"\n"
          "\"b\\x4e01\"=\"2\"\n\"c?\"=\"literal\"\n\"c\\x4e00\"=\"lossy\"\n\"n\"=dword:1\n";
    std::string large = "WINE REGISTRY Version 2\n[K]\n";
    for (int i = 0; i < 40000; ++i)
        large += "\"Item" + std::to_string(i) + "\"=\"Text " + std::to_string(i) + " \\x20ac\"\n";
    const std::string repeated = large + "\"ITEM7\"=\"later\"\n";
    const std::pair<std::string, const char*> cases[] = { { kWine8Hive, kFurniture },
        { kWine8Hive, kGadgets }, { lossy, "K" }, { large, "K" }, { repeated, "K" } };
    for (const auto& [hive, key] : cases) {
        TPrefix host(hive);
        std::vector<std::pair<std::string, std::string>> byName;
        {
            TRegistry registry = host.Registry();
            ASSERT_TRUE(registry.OpenKeyReadOnly(key));
            std::vector<std::string> names;
            registry.GetValueNames(names);
            for (const std::string& name : names) {
                try {
                    byName.emplace_back(name, registry.ReadString(name));
                } catch (const ERegistryError&) {
                }
            }
        }
        std::vector<std::pair<std::string, std::string>> onePass;
        std::vector<std::pair<std::string, std::string>> lastFirst;
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKeyReadOnly(key));
        registry.ReadStrings(
            [&](std::string_view name, std::string_view text) { onePass.emplace_back(name, text); });
        registry.TakeStrings(
            [&](std::string_view name, std::string_view text) { lastFirst.emplace_back(name, text); });
        std::reverse(lastFirst.begin(), lastFirst.end());
        EXPECT_EQ(onePass, byName) << key;
        EXPECT_EQ(lastFirst, byName) << key;
        EXPECT_FALSE(registry.ValueExists(byName.front().first)); // TakeStrings closed the key

        for (const std::size_t at : { std::size_t { 0 }, byName.size() / 2, byName.size() - 1 }) {
            TRegistry one = host.Registry();
            ASSERT_TRUE(one.OpenKeyReadOnly(key, byName[at].first));
            EXPECT_EQ(one.ReadString(byName[at].first), byName[at].second) << key << at;
            EXPECT_EQ(one.ReadString(byName.back().first), byName.back().second) << key << at;
            EXPECT_EQ(one.ReadString(byName.front().first), byName.front().second) << key << at;
        }
    }
}

// A text's runs of ASCII are converted a group of units at a time: any other unit, wherever
// it stands, reads as it does alone, and a NUL ends the text.
TEST(Registry, TextsReadAlikeWhereverAnUnusualCharacterStands)
{
    // Each pair is an escape in the hive and what it must read as: a CP1252 byte where there is
    // one, else '?'. The low byte of \x2061 alone would be an 'a', so a test for ASCII has to look
    // at the whole unit. The NUL must stay last, as the loop below knows it by its index.
    const std::pair<std::string, std::string> unusual[] = { { "\\x00e4", "\xe4" }, { "\\x0161", "\x9a" },
        { "\\x2061", "?" }, { "\\x20ac", "\x80" }, { "\\x4e00", "?" }, { "\\x0000", "" } };
    std::string hive = "WINE REGISTRY Version 2\n[K]\n";
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::size_t kind = 0; kind < std::size(unusual); ++kind) {
        // Lengths 0 to 20 with the character at each possible place make 231 texts for each kind,
        // 1386 in all, so that it falls at the start, middle and end of a group and into the rest
        // after the last one.
        for (std::size_t length = 0; length <= 20; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string line;
                std::string text;
                for (std::size_t i = 0; i < length; ++i) {
                    line += static_cast<char>('a' + i);
                    text += static_cast<char>('a' + i);
                }
                // With length 3 and at 1 the first kind gives the line a\x00e4bc. The letters
                // after the escape are hex digits as well, so the reader must stop after four
                // digits.
                line.insert(at, unusual[kind].first);
                // After a NUL only the letters before it remain, so for the last kind length 3 and
                // at 1 give "a"; otherwise the expected byte is put in at the same place.
                text = kind + 1 == std::size(unusual) ? text.substr(0, at)
                                                      : text.insert(at, unusual[kind].second);
                // Kind, length and place make the name unique, as in "v0_3_1"; it also tells which
                // case failed.
                const std::string name
                    = "v" + std::to_string(kind) + "_" + std::to_string(length) + "_" + std::to_string(at);
                hive += "\"" + name + "\"=\"" + line + "\"\n";
                texts.emplace_back(name, text);
            }
        }
    }
    TPrefix host(hive);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey("K"));
    for (const auto& [name, text] : texts)
        EXPECT_EQ(registry.ReadString(name), text) << name;
}

TEST(Registry, DeleteOfADuplicatedValueRemovesEveryOccurrence)
{
    // The sections [K] and [k] are one key, and "a" and "A" are one value in it.
    const std::string hive
        = "WINE REGISTRY Version 2\n\n[K] 1\n\"a\"=\"1\"\n\"b\"=\"x\"\n\n[k] 2\n\"A\"=\"2\"\n";
    TPrefix host(hive);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey("K"));
    EXPECT_EQ(registry.ReadString("a"), "2"); // the last occurrence wins, as in Wine
    EXPECT_TRUE(registry.DeleteValue("a"));
    // Both lines are gone, for otherwise the older "1" would come back to light. The second
    // section is now empty, but its line stays.
    EXPECT_EQ(ReadAll(host.Hive()), "WINE REGISTRY Version 2\n\n[K] 1\n\"b\"=\"x\"\n\n[k] 2\n");
}

TEST(Registry, NamesOutsideCp1252ReadWithQuestionMarksAndAreDeletedExactly)
{
    // A character without a CP1252 byte reads as '?', so different stored names can look alike.
    // The three raw bytes of the last name form one UTF-8 character and therefore give a single
    // '?'.
    const std::string hive = "WINE REGISTRY Version 2\n"
                             "[K]\n"
                             "\"a\\x4e00\"=\"\\x4e00 eins\"\n"
                             "\"b\\x4e00\"=\"1\"\n"
                             "\"b\\x4e01\"=\"2\"\n"
                             "\"c?\"=\"literal\"\n"
                             "\"c\\x4e00\"=\"lossy\"\n"
                             "\"d\xe4\xb8\x80\"=\"raw utf-8\"\n";
    TPrefix host(hive);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey("K"));
    std::vector<std::string> names;
    registry.GetValueNames(names);
    // Names that read alike are listed once for each stored name; they are not merged as
    // occurrences of one name are.
    EXPECT_EQ(names, (std::vector<std::string> { "a?", "b?", "b?", "c?", "c?", "d?" }));
    EXPECT_EQ(registry.ReadString("A?"), "? eins");
    EXPECT_EQ(registry.ReadString("c?"), "literal"); // the exact name comes first

    // Two names read as "b?": deleting would be a guess, so both stay.
    EXPECT_TRUE(registry.ValueExists("b?"));
    EXPECT_FALSE(registry.DeleteValue("b?"));
    EXPECT_EQ(ReadAll(host.Hive()), hive);

    // Only one stored name reads as "a?", so the delete is clear and takes the line with the
    // escaped name.
    std::string expected = Without(hive, "\"a\\x4e00\"=\"\\x4e00 eins\"\n");
    EXPECT_TRUE(registry.DeleteValue("a?"));
    EXPECT_EQ(ReadAll(host.Hive()), expected);
    expected = Without(expected, "\"c?\"=\"literal\"\n");
    // Two names read as "c?", but one is stored exactly so; it is taken, and the other line stays.
    EXPECT_TRUE(registry.DeleteValue("c?"));
    EXPECT_EQ(ReadAll(host.Hive()), expected);
    EXPECT_EQ(registry.ReadString("c?"), "lossy"); // now the only one that reads so
    expected = Without(expected, "\"d\xe4\xb8\x80\"=\"raw utf-8\"\n");
    EXPECT_TRUE(registry.DeleteValue("d?"));
    EXPECT_EQ(ReadAll(host.Hive()), expected);
}

TEST(Registry, DeleteRereadsTheHiveAndNeverWritesOneItCannotParse)
{
    TPrefix host(kWine8Hive);
    TRegistry registry = host.Registry();
    ASSERT_TRUE(registry.OpenKey(kGadgets));
    // Only the first line differs from the good hive: "Vase" is still in the file and known to the
    // open key, so a refusal can only come from parsing the file again.
    const std::string broken = "WINE REGISTRY Version 3\n" + kWine8Hive.substr(kWine8Hive.find('\n') + 1);
    host.Temp.Write("prefix/user.reg", broken);
    EXPECT_FALSE(registry.DeleteValue("Vase"));
    EXPECT_EQ(ReadAll(host.Hive()), broken);

    // Saved meanwhile by someone else: the delete works on what is there now.
    const std::string changed = kWine8Hive + "\n[Other]\n\"x\"=\"y\"\n";
    // The same registry goes on with its key open: the refused delete before did not close it. The
    // section added here must survive the next delete, which it would not if the hive were written
    // from what was read at opening.
    host.Temp.Write("prefix/user.reg", changed);
    EXPECT_TRUE(registry.DeleteValue("Vase"));
    EXPECT_EQ(ReadAll(host.Hive()), Without(changed, "\"Vase\"=\"\"\n"));

    TRegistry reader = host.Registry();
    ASSERT_TRUE(reader.OpenKeyReadOnly(kGadgets));
    EXPECT_FALSE(reader.DeleteValue("Later")); // not opened for changing
    EXPECT_EQ(ReadAll(host.Hive()), Without(changed, "\"Vase\"=\"\"\n"));
}

TEST(Registry, DeleteFollowsASymlinkAndWritesAHardLinkedHiveInPlace)
{
    const std::string expected = Without(kWine8Hive, "\"Vase\"=\"\"\n");
    {
        // Begins with an empty hive, which is then removed to make room for a link to the real
        // file in another folder.
        TPrefix host("");
        const auto real = host.Temp.Write("elsewhere/user.reg", kWine8Hive);
        std::filesystem::remove(host.Hive());
        std::filesystem::create_symlink(real, host.Hive());
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKey(kGadgets));
        EXPECT_TRUE(registry.DeleteValue("Vase"));
        // Putting a new file at the path of the link would replace the link and leave the real
        // hive unchanged.
        EXPECT_TRUE(std::filesystem::is_symlink(host.Hive()));
        EXPECT_EQ(ReadAll(real), expected);
    }
    {
        TPrefix host(kWine8Hive);
        const auto other = host.Temp.Path() / "backup.reg";
        // With a second name for the same inode, renaming a new file over the hive would cut the
        // two apart and leave the old text under the other name.
        std::filesystem::create_hard_link(host.Hive(), other);
        struct stat before { };
        ASSERT_EQ(stat(host.Hive().c_str(), &before), 0);
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKey(kGadgets));
        EXPECT_TRUE(registry.DeleteValue("Vase"));
        struct stat after { };
        ASSERT_EQ(stat(host.Hive().c_str(), &after), 0);
        // The same inode and still two links show that the bytes were written in place.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(ReadAll(other), expected);
    }
}

// The deletion in one reading of the hive: the lines handed over before anything changes
// are the ones ReadValueLines gives, and the hive is the old one without them (every
// occurrence of a name given twice, the file's last line without a line end, a hard-linked
// hive rewritten in place, a symbolic link's target replaced). Nothing is handed over or written when the
// value is not there, and what keep throws leaves the hive as it was.
TEST(Registry, DeleteInOneReadingHandsOverTheLinesBeforeAnythingChanges)
{
    const std::string repeated
        = "WINE REGISTRY Version 2\n\n[K] 1\n\"a\"=\"1\"\n\"b\"=\"x\"\n\n[k] 2\n\"A\"=\"2\"\n";
    std::string unterminated = kWine8Hive;
    unterminated.pop_back();
    const std::string unparseable
        = "WINE REGISTRY Version 3\n" + kWine8Hive.substr(kWine8Hive.find('\n') + 1);
    struct Case {
        const std::string& hive;
        const char* key;
        std::string name;
        std::vector<std::string> lines; // in file order; none: nothing to delete
        enum { None, Hard, Symbolic } link = None;
    };
    const Case cases[] = {
        { kWine8Hive, kGadgets, "bin",
            { "\"Bin\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n"
              "  18,19,1a,1b,1c,1d,1e,1f,20\n" } },
        { kWine8Hive, kFurniture, "Sessel01:2",
            { "\"Sessel01:2\"=\"Sessel \\\"Bequem\\\" \\xc4 \\xf6 \\xdf \\x20ac\"\n" } },
        { kWine8Hive, kGadgets, "Vase", { "\"Vase\"=\"\"\n" }, Case::Hard },
        { kWine8Hive, kGadgets, "Vase", { "\"Vase\"=\"\"\n" }, Case::Symbolic },
        { repeated, "K", "a", { "\"a\"=\"1\"\n", "\"A\"=\"2\"\n" } },
        { unterminated, kGadgets, "Later", { "\"Later\"=\"spaeter\"" } },
        { kWine8Hive, kGadgets, "Absent", {} },
        { kWine8Hive, "Software\\vinta\\None", "Vase", {} },
        { unparseable, kGadgets, "Vase", {} },
    };
    for (const Case& c : cases) {
        TPrefix host(c.hive);
        const auto other = host.Temp.Path() / "other.reg";
        if (c.link == Case::Hard)
            std::filesystem::create_hard_link(host.Hive(), other);
        if (c.link == Case::Symbolic) {
            std::filesystem::rename(host.Hive(), other);
            std::filesystem::create_symlink(other, host.Hive());
        }
        std::string expected = c.hive;
        std::string lines;
        for (const std::string& line : c.lines) {
            expected = Without(expected, line);
            lines += line;
        }
        std::vector<std::string> kept;
        TRegistry registry = host.Registry();
        EXPECT_EQ(registry.DeleteValueOfKey(
                      c.key, c.name, [&](std::string_view handed) { kept.emplace_back(handed); }),
            !c.lines.empty())
            << c.name;
        EXPECT_EQ(kept, c.lines.empty() ? std::vector<std::string> {} : std::vector<std::string> { lines })
            << c.name;
        EXPECT_EQ(ReadAll(host.Hive()), expected) << c.name;
        if (c.link != Case::None) {
            EXPECT_EQ(ReadAll(other), expected) << c.name;
        }
        EXPECT_EQ(std::filesystem::is_symlink(host.Hive()), c.link == Case::Symbolic);
        EXPECT_EQ(EntryCount(host.Root), 1u) << c.name << ": no temporary file left";
    }

    TPrefix host(kWine8Hive);
    TRegistry registry = host.Registry();
    EXPECT_THROW(registry.DeleteValueOfKey(
                     kGadgets, "Vase", [](std::string_view) { throw std::runtime_error("not kept"); }),
        std::runtime_error);
    EXPECT_EQ(ReadAll(host.Hive()), kWine8Hive);
    EXPECT_EQ(EntryCount(host.Root), 1u);
}

namespace {

// A stand-in wineserver: a child process that holds the write lock on the lock file.
class TLockHolder final {
public:
    // The lock is taken in a child because fcntl locks belong to a process, and a process is not
    // told of its own. The constructor returns only after the child has answered through the pipe
    // or ended, so Locked is settled from then on.
    explicit TLockHolder(const std::filesystem::path& lockFile)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Creates the lock file if need be, so a test may name one that does not exist yet.
            const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
            // Start and length stay zero, which with SEEK_SET locks the whole file, however long
            // it grows.
            struct flock lock { };
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: if another process holds the lock, the child answers '0' at
            // once.
            const char ok = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1)
                _exit(1);
            // The lock lasts only as long as the child, so it sleeps here until Release kills it.
            for (;;)
                pause();
        }
        // With the parent's write end closed, a child that dies before answering gives an end of
        // file instead of a read that waits without end, and ok keeps its '0'.
        close(ready[1]);
        char ok = '0';
        if (pid_ > 0 && read(ready[0], &ok, 1) == 1)
            locked_ = ok == '1';
        close(ready[0]);
    }
    ~TLockHolder() { Release(); }
    // A copy would kill and wait for the same child a second time.
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    bool Locked() const { return locked_; }
    // Waiting after the kill makes sure that the child, and its lock with it, is gone on return.
    // Setting pid_ to -1 lets the destructor call this again without effect, and the check above
    // zero matters because kill with -1 signals every process it may reach.
    void Release()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

// Builds the folder name from the device and inode of the prefix folder in hex: device 0x801 and
// inode 0x1a2b give "server-801-1a2b". The prefix must exist by then. The longest result is 40
// characters, so the buffer suffices.
std::string ServerFolderName(const std::filesystem::path& prefix)
{
    struct stat st { };
    EXPECT_EQ(stat(prefix.c_str(), &st), 0);
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return name;
}

} // namespace

TEST(Registry, ARunningWineServerBlocksChangesButNotReading)
{
    struct Case {
        const char* form;
        std::string debianName; // empty: upstream's .wine-<uid>
    };
    const Case cases[] = { { "upstream", "" }, { "debian", "wine-8.0-deb" } };
    for (const auto& c : cases) {
        TPrefix host(kWine8Hive);
        const std::string parent = c.debianName.empty() ? ".wine-" + std::to_string(getuid()) : c.debianName;
        if (!c.debianName.empty())
            host.Temp.Write("prefix/wineserver", c.debianName + "\n");
        const auto server = host.TmpRoot / parent / ServerFolderName(host.Root);
        std::filesystem::create_directories(server);
        host.Temp.Write(server / "lock", "");
        EXPECT_FALSE(WineServerRunning(host.Prefix(), host.TmpRoot)) << c.form << ": no socket, no lock";

        host.Temp.Write(server / "socket", "");
        EXPECT_FALSE(WineServerRunning(host.Prefix(), host.TmpRoot)) << c.form << ": lock not held";

        TLockHolder holder(server / "lock");
        ASSERT_TRUE(holder.Locked());
        EXPECT_TRUE(WineServerRunning(host.Prefix(), host.TmpRoot)) << c.form;
        TRegistry registry = host.Registry();
        EXPECT_FALSE(registry.OpenKey(kGadgets)) << c.form;
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
        ASSERT_TRUE(registry.OpenKeyReadOnly(kGadgets));
        EXPECT_EQ(registry.ReadString("Later"), "spaeter");

        holder.Release();
        EXPECT_FALSE(WineServerRunning(host.Prefix(), host.TmpRoot)) << c.form << ": server ended";
        ASSERT_TRUE(registry.OpenKey(kGadgets));

        // A server that starts between opening and deleting still stops the write.
        TLockHolder late(server / "lock");
        ASSERT_TRUE(late.Locked());
        EXPECT_FALSE(registry.DeleteValue("Vase"));
        EXPECT_EQ(ReadAll(host.Hive()), kWine8Hive);
        // The opening and the deletion in one, with one look for the server, made while
        // the copy is written: the copy goes again.
        const std::size_t entries = EntryCount(host.Root);
        EXPECT_FALSE(registry.DeleteValueOfKey(kGadgets, "Vase")) << c.form;
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
        EXPECT_EQ(ReadAll(host.Hive()), kWine8Hive);
        EXPECT_EQ(EntryCount(host.Root), entries);
        EXPECT_FALSE(registry.DeleteValueOfKey(kGadgets, "Vase", [](std::string_view) {})) << c.form;
        EXPECT_EQ(registry.LastFailure(), TRegistryFailure::HostRunning);
        EXPECT_EQ(ReadAll(host.Hive()), kWine8Hive);
        EXPECT_EQ(EntryCount(host.Root), entries);
        late.Release();
        EXPECT_TRUE(registry.DeleteValueOfKey(kGadgets, "Vase")) << c.form;
        EXPECT_EQ(EntryCount(host.Root), entries);
    }
}

TEST(Registry, ServerFolderNameFromThePrefixMustBeAPlainName)
{
    TPrefix host(kWine8Hive);
    host.Temp.Write("prefix/wineserver", "../escape\n");
    // The place that "../escape" leads to, beside TmpRoot. It is set up in full as a running
    // server with socket and held lock, so the check would answer true if it followed the name out
    // of the folder.
    const auto server = host.TmpRoot / ".." / "escape" / ServerFolderName(host.Root);
    std::filesystem::create_directories(server);
    host.Temp.Write(server / "socket", "");
    TLockHolder holder(server / "lock");
    ASSERT_TRUE(holder.Locked());
    EXPECT_FALSE(WineServerRunning(host.Prefix(), host.TmpRoot));
}

namespace {

// A hive as Wine saves it: keys in tree order, values sorted, one value of every type.
const std::string kSortedHive = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\vinta\\Plansmith\\1.0\\Directories] 1797901470
#time=1dd91b06639fb98
"Agency"="C:\\Programme\\Plansmith\\Agency"

[Software\\vinta\\Plansmith\\1.0\\FurnitureK2] 1797901486
#time=1dd91b06f952564
@="Default"
"Bin"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\
  18,19,1a,1b,1c,1d,1e,1f,20
"Exp"=str(2):"%USERPROFILE%\\x"
"Multi"=str(7):"a\0b\0"
"Nul"="vor\0nach"
"Sessel01:2"="Sessel \"Bequem\" \xc4 \xf6 \xdf \x20ac"
"tab"="a\tb"
"Vase"=""
"Zahl"=dword:0000002a
"\x00c4bc"="\x00c4a \x00d6f \x00dc1 x"

[Software\\vinta\\Plansmith\\1.0\\GadgetsK2] 1797901471
"Later"="spaeter"
)";

} // namespace

TEST(RegistryRestore, AValueDeletedAndPutBackLeavesTheHiveByteForByte)
{
    const char* names[]
        = { "", "Bin", "Exp", "Multi", "Nul", "Sessel01:2", "tab", "Vase", "Zahl", "\xc4\x62\x63" };
    for (const char* name : names) {
        TPrefix host(kSortedHive);
        const auto lines = ReadValueLines(host.Prefix(), kFurniture, name);
        ASSERT_TRUE(lines) << name;
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKey(kFurniture));
        ASSERT_TRUE(registry.DeleteValue(name)) << name;
        ASSERT_NE(ReadAll(host.Hive()), kSortedHive);
        EXPECT_FALSE(CurrentLinesOfValue(host.Prefix(), kFurniture, *lines)) << name;
        InsertValueLines(host.Prefix(), kFurniture, *lines, host.TmpRoot);
        EXPECT_EQ(ReadAll(host.Hive()), kSortedHive) << "value \"" << name << "\"";
        EXPECT_EQ(CurrentLinesOfValue(host.Prefix(), kFurniture, *lines), lines);
        EXPECT_THROW(InsertValueLines(host.Prefix(), kFurniture, *lines, host.TmpRoot), ERegistryError)
            << "already there";
    }
}

TEST(RegistryRestore, AKeyWhoseSectionIsGoneGetsOneInWinesFormatAtItsPlace)
{
    const std::string lines = "\"Later\"=\"spaeter\"\n";
    struct Case {
        const char* name;
        const char* key;
        std::string hive;
        std::string before; // the text the new section must come right before ("" at the end)
    };
    // The whole last section with the blank line before it; cutting it out leaves a hive that ends
    // with the furniture key.
    const std::string gadgets = "\n[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2] 1797901471\n" + lines;
    const std::string withoutGadgets = Without(kSortedHive, gadgets);
    // "Directories\Sub" sorts after its parent and before FurnitureK2, so its new section belongs
    // between two that exist. In the other case it goes to the end of the file.
    const Case cases[] = {
        { "last key", kGadgets, withoutGadgets, "" },
        { "between keys", "Software\\vinta\\Plansmith\\1.0\\Directories\\Sub", kSortedHive,
            "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]" },
    };
    for (const auto& c : cases) {
        TPrefix host(c.hive);
        InsertValueLines(host.Prefix(), c.key, lines, host.TmpRoot);
        const std::string after = ReadAll(host.Hive());
        TRegistry registry = host.Registry();
        ASSERT_TRUE(registry.OpenKeyReadOnly(c.key)) << c.name;
        EXPECT_EQ(registry.ReadString("Later"), "spaeter") << c.name;
        // The first newline ends the line before and the second is the blank line, so the section
        // line itself begins at + 2.
        const auto at = after.find("\n\n["
            + std::string(c.key == kGadgets ? "Software\\\\vinta\\\\Plansmith\\\\1.0\\\\GadgetsK2"
                                            : "Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories\\\\Sub")
            + "] ");
        ASSERT_NE(at, std::string::npos) << c.name << ":\n" << after;
        const auto time = after.find("\n#time=", at + 2);
        // The first newline after the start of the section line must be the one before "#time=",
        // so no line can stand between them.
        EXPECT_EQ(after.find('\n', at + 2), time) << c.name << ": the #time line follows the section line";
        const auto valueLine = after.find(lines, time);
        ASSERT_NE(valueLine, std::string::npos) << c.name;
        if (c.before.empty()) {
            // For the last key the value's lines are also the end of the file, with no blank line
            // after them.
            EXPECT_EQ(valueLine + lines.size(), after.size()) << c.name;
        } else {
            // The newline is the blank line that separates the new section from the next one.
            EXPECT_EQ(after.substr(valueLine + lines.size(), 1 + c.before.size()), "\n" + c.before)
                << c.name << ":\n"
                << after;
        }
        // Every byte of the file before is still there, in order.
        EXPECT_EQ(after.substr(0, at + 1) + after.substr(valueLine + lines.size()), c.hive) << c.name;
    }
}
