// SPDX-License-Identifier: MIT
// The Windows file back end: the rules for reparse points, the read-only attribute,
// reading and saving, over a host whose drive C: is a temporary folder. Wine shows a Unix
// link to a Windows program as a plain file or folder, so the reparse points here are
// reported by a fake attribute source for entries that are plain on disk.
#include "entryops.h"
#include "fileerror.h"
#include "fileops.h"
#include "folderhandle.h"
#include "hostpath.h"
#include "inputfile.h"
#include "tempdir.h"
#include "treewalk.h"
#include "win32io.h"
#include "wineprefix.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef DeleteFile

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Platform;
using TestSupport::TTempDir;

namespace {

// Reports the entries whose paths end with one of the given tails as reparse points.
class TFakeReparsePoints final : public Win32::TAttributeSource {
public:
    explicit TFakeReparsePoints(std::vector<std::wstring> tails)
        : tails_(std::move(tails))
        , previous_(Win32::SetAttributeSource(this))
    {
    }
    ~TFakeReparsePoints() override { Win32::SetAttributeSource(previous_); }

    DWORD Attributes(const std::wstring& path, DWORD reported) const override
    {
        for (const std::wstring& tail : tails_)
            if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
                return reported | FILE_ATTRIBUTE_REPARSE_POINT;
        return reported;
    }

private:
    std::vector<std::wstring> tails_;
    const Win32::TAttributeSource* previous_;
};

void MakeReadOnly(const std::filesystem::path& file)
{
    ASSERT_TRUE(::SetFileAttributesW(Win32::LongPath(file).c_str(), FILE_ATTRIBUTE_READONLY));
}

// A host whose drive C: is drive_c below a temporary folder, with the planner's tree.
class FilesWin32 : public ::testing::Test {
protected:
    FilesWin32()
    {
        temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/a.jpg", "a");
        temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/sub/b.jpg", "b");
        temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/linked/inner.jpg", "inner");
        temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/dotted.d/hidden.jpg", "dotted");
        temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/link.jpg", "link");
        // A name beyond ASCII: the path is made from UTF-8 explicitly.
        temp_.Write(std::filesystem::path(L"drive_c/Programme/Plansmith/M\u00f6bel.txt"), "file");
        temp_.Write("drive_c/Outside/secret.jpg", "secret");
    }

    std::filesystem::path Host(const std::string& relative) const
    {
        return temp_.Path() / "drive_c" / PathFromUtf8(relative);
    }

    TTempDir temp_;
    TWinePrefix host_ { temp_.Path() };
};

} // namespace

TEST_F(FilesWin32, FoldersOpenOnlyWithoutAReparsePointOnTheWay)
{
    const TFakeReparsePoints reparse({ L"\\Agency\\Linked", L"\\Agency\\JPG\\linked" });
    struct TCase {
        const char* Windows;
        bool Opens;
    };
    const TCase cases[] = {
        { "C:\\Programme\\Plansmith\\Agency\\JPG", true },
        { "c:\\programme\\PLANSMITH\\agency\\jpg\\", true }, // NTFS compares ignoring case
        { "C:/Programme/Plansmith/Agency/JPG/sub", true },
        { "C:\\Programme\\Plansmith\\Agency\\JPG\\linked", false }, // a reparse point
        { "C:\\Programme\\Plansmith\\Agency\\JPG\\LINKED\\", false }, // found ignoring case
        { "C:\\Programme\\Plansmith\\M\xf6"
          "bel.txt",
            false }, // a file
        { "C:\\Programme\\Plansmith\\Agency\\Neu", false },
        { "C:\\Programme\\..\\Outside", false },
        { "C:\\Programme\\Plansmith:stream", false }, // a stream, never a folder
        { "C:\\Programme\\Plans*", false }, // a pattern, never a name
        { "D:\\Programme", false }, // no such drive
        { "Programme\\Plansmith", false },
    };
    for (const auto& c : cases) {
        const TWinePrefix::TFolder folder = host_.OpenFolder(c.Windows);
        EXPECT_EQ(folder.Handle.IsOpen(), c.Opens) << c.Windows;
        EXPECT_EQ(folder.Error, c.Opens ? 0 : ENOENT) << c.Windows;
    }
    EXPECT_EQ(host_.OpenFolder("c:\\programme\\plansmith\\agency\\jpg").HostPath,
        Host("Programme/Plansmith/Agency/JPG"));
    // The same file as NTFS compares names (Wine gives back the spelling asked for).
    const auto mapped = host_.ToHostPath("c:\\PROGRAMME\\plansmith\\m\xf6"
                                         "bel.txt");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(::_wcsicmp(Win32::LongPath(*mapped).c_str(),
                  Win32::LongPath(Host("Programme/Plansmith/M\xc3\xb6"
                                       "bel.txt"))
                      .c_str()),
        0);
    EXPECT_EQ(IdentityOf(*mapped),
        IdentityOf(Host("Programme/Plansmith/M\xc3\xb6"
                        "bel.txt")));
    EXPECT_EQ(host_.ToHostPath("C:\\Programme\\x:y"), std::nullopt);
    EXPECT_EQ(host_.ToHostPath("C:\\Programme\\..\\Outside"), std::nullopt);

    // A host path recorded earlier opens by the same rule.
    EXPECT_TRUE(host_.OpenHostFolder(Host("Programme/Plansmith/Agency/JPG/sub")).IsOpen());
    EXPECT_FALSE(host_.OpenHostFolder(Host("Programme/Plansmith/Agency/JPG/linked")).IsOpen());
    EXPECT_FALSE(host_.OpenHostFolder(temp_.Path()).IsOpen());
    EXPECT_FALSE(host_.OpenHostFolder(Host("Programme/../Outside")).IsOpen());
}

TEST_F(FilesWin32, TheWalkReportsReparsePointsAsFilesAndNeverEntersThem)
{
    const TFakeReparsePoints reparse({ L"\\JPG\\linked", L"\\JPG\\link.jpg" });
    TWinePrefix::TFolder folder = host_.OpenFolder("C:\\Programme\\Plansmith\\Agency\\JPG");
    ASSERT_TRUE(folder.Handle.IsOpen());
    std::set<std::string> seen;
    WalkTree(std::move(folder.Handle), Utf8FromPath(folder.HostPath), [&](const TTreeFile& file) {
        seen.insert(std::string(file.WindowsSubdir) + std::string(file.Name));
        EXPECT_NE(file.Folder, nullptr);
        // The entry is reached relative to the folder the walk holds, and it is what the
        // walk said it is.
        const TEntryInfo info = EntryInfo(file.Folder, std::string(file.DiskName));
        EXPECT_EQ(
            info.Kind, file.Name == "link.jpg" || file.Name == "linked" ? TEntryKind::Link : TEntryKind::File)
            << file.Name;
        EXPECT_EQ(file.HostPath(),
            JoinHostPath(Host("Programme/Plansmith/Agency/JPG"),
                std::string(file.WindowsSubdir == "sub\\" ? "sub/" : "") + std::string(file.DiskName)));
        return TWalkStep::Continue;
    });
    EXPECT_EQ(seen, (std::set<std::string> { "a.jpg", "link.jpg", "linked", "sub\\b.jpg" }));
}

TEST_F(FilesWin32, TheListingReportsKindsAndTheReadOnlyAttribute)
{
    const TFakeReparsePoints reparse({ L"\\JPG\\linked", L"\\JPG\\link.jpg" });
    MakeReadOnly(Host("Programme/Plansmith/Agency/JPG/a.jpg"));
    TDirEnumeration entries(Host("Programme/Plansmith/Agency/JPG"));
    ASSERT_TRUE(entries.IsOpen());
    struct TSeen {
        bool Directory, Link, ReadOnly;
    };
    std::map<std::string, TSeen> seen;
    TSearchRec rec;
    while (entries.Next(rec))
        seen[rec.Name] = { rec.Directory, rec.Link, rec.ReadOnly };
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen["a.jpg"].ReadOnly);
    EXPECT_TRUE(seen["sub"].Directory);
    EXPECT_TRUE(seen["linked"].Link);
    EXPECT_FALSE(seen["linked"].Directory); // never descended into
    EXPECT_TRUE(seen["link.jpg"].Link);
    EXPECT_FALSE(seen["link.jpg"].ReadOnly);

    TDirEnumeration masked(Host("Programme/Plansmith/Agency/JPG"), "*.JPG");
    std::set<std::string> names;
    while (masked.Next(rec))
        names.insert(rec.Name);
    EXPECT_EQ(names, (std::set<std::string> { "a.jpg", "link.jpg" }));
    EXPECT_FALSE(TDirEnumeration(Host("missing")).IsOpen());
}

TEST_F(FilesWin32, ADeletionKeepsReadOnlyFilesAndFoldersAndTakesALinkItself)
{
    const TFakeReparsePoints reparse({ L"\\JPG\\link.jpg" });
    MakeReadOnly(Host("Programme/Plansmith/Agency/JPG/a.jpg"));
    struct TCase {
        const char* Relative;
        bool Deleted;
    };
    const TCase cases[] = {
        { "Programme/Plansmith/Agency/JPG/a.jpg", false }, // read-only
        { "Programme/Plansmith/Agency/JPG/sub", false }, // a folder
        { "Programme/Plansmith/Agency/JPG/link.jpg", true }, // a link goes itself
        { "Programme/Plansmith/Agency/JPG/sub/b.jpg", true },
        { "Programme/Plansmith/Agency/JPG/none.jpg", false },
    };
    for (const auto& c : cases) {
        const auto path = Host(c.Relative);
        const bool existed = PathInfo(path).Exists();
        EXPECT_EQ(HostDeleteFile(path), c.Deleted) << c.Relative;
        EXPECT_EQ(PathInfo(path).Exists(), existed && !c.Deleted) << c.Relative;
    }
    EXPECT_TRUE(PathInfo(Host("Programme/Plansmith/Agency/JPG/a.jpg")).ReadOnly);
}

TEST_F(FilesWin32, OnlyRegularFilesAreReadAndSizesAreCapped)
{
    const auto big = Host("big.jpg");
    {
        const Win32::TUniqueHandle file(::CreateFileW(Win32::LongPath(big).c_str(), GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsOpen());
        LARGE_INTEGER size {};
        size.QuadPart = static_cast<LONGLONG>(kMaxInputFileSize + 1);
        ASSERT_TRUE(::SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.Get()));
    }
    struct TCase {
        std::filesystem::path File;
        const char* Reason;
    };
    const TCase cases[] = {
        { big, "larger than 256 MiB" },
        { Host("Programme"), "Is a directory" },
        { Host("missing.jpg"), "No such file or directory" },
    };
    for (const auto& c : cases) {
        try {
            ReadFileBytes(c.File, "shown");
            ADD_FAILURE() << c.File;
        } catch (const EFileError& error) {
            EXPECT_EQ(error.File(), "shown");
            EXPECT_EQ(error.Reason(), c.Reason) << c.File;
        }
    }
    const TFolderHandle jpg = TFolderHandle::Open(Host("Programme/Plansmith/Agency/JPG"));
    EXPECT_EQ(ReadFileBytesAt(jpg, "a.jpg"), "a");
    EXPECT_EQ(ReadFileBytes(Host("Programme/Plansmith/M\xc3\xb6"
                                 "bel.txt")),
        "file");
}

TEST_F(FilesWin32, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    const auto file = Host("Programme/Plansmith/Agency/Import/Moebel.uni");
    temp_.Write("drive_c/Programme/Plansmith/Agency/Import/Moebel.uni", "old");
    AtomicWriteFile(file, "new\r\n");
    EXPECT_EQ(TestSupport::ReadAll(file), "new\r\n");
    AtomicWriteFile(Host("Programme/Plansmith/Agency/Import/Neu.uni"), "made");
    EXPECT_EQ(TestSupport::ReadAll(Host("Programme/Plansmith/Agency/Import/Neu.uni")), "made");
    const TFolderHandle folder = TFolderHandle::Open(file.parent_path());
    EXPECT_EQ(ListFolder(folder).size(), 2u);
    EXPECT_THROW(AtomicWriteFile(Host("Programme"), "x"), EFileError);
}

TEST_F(FilesWin32, AMoveNeverReplacesAndNewFilesAreNeverOverwritten)
{
    const TFolderHandle jpg = TFolderHandle::Open(Host("Programme/Plansmith/Agency/JPG"));
    const TFolderHandle sub = jpg.OpenBelow("sub");
    ASSERT_TRUE(sub.IsOpen());
    EXPECT_EQ(MoveEntryNoReplace(jpg, "a.jpg", sub, "b.jpg"), EEXIST);
    EXPECT_EQ(TestSupport::ReadAll(Host("Programme/Plansmith/Agency/JPG/sub/b.jpg")), "b");
    EXPECT_EQ(MoveEntryNoReplace(jpg, "a.jpg", sub, "a.jpg"), 0);
    EXPECT_FALSE(PathInfo(Host("Programme/Plansmith/Agency/JPG/a.jpg")).Exists());
    EXPECT_EQ(MoveEntryNoReplace(jpg, "..\\Outside", sub, "x"), ENOENT);

    WriteNewFileAt(sub, "saved.jpg", "kept", "saved.jpg");
    EXPECT_EQ(TestSupport::ReadAll(Host("Programme/Plansmith/Agency/JPG/sub/saved.jpg")), "kept");
    EXPECT_THROW(WriteNewFileAt(sub, "saved.jpg", "other", "saved.jpg"), EFileError);
    EXPECT_EQ(TestSupport::ReadAll(Host("Programme/Plansmith/Agency/JPG/sub/saved.jpg")), "kept");

    int error = 0;
    EXPECT_FALSE(CreateFolder(Host("Programme"), &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_TRUE(CreateFolder(Host("Programme/Neu"), &error));
    EXPECT_EQ(IdentityOf(Host("programme/NEU")), IdentityOf(Host("Programme/Neu")));
    EXPECT_NE(IdentityOf(Host("Programme/Neu")), IdentityOf(Host("Programme")));
}

TEST_F(FilesWin32, NamesBeyondAsciiAreLookedAtAsTheyAre)
{
    const auto file = Host("Programme/Plansmith/M\xc3\xb6"
                           "bel.txt");
    EXPECT_EQ(PathInfo(file).Kind, TEntryKind::File);
    EXPECT_TRUE(HostFileExists(file));
    const TFolderHandle folder = TFolderHandle::Open(file.parent_path());
    const auto names = ListFolder(folder);
    EXPECT_NE(std::find(names.begin(), names.end(),
                  "M\xc3\xb6"
                  "bel.txt"),
        names.end());
    TDirEnumeration entries(file.parent_path(), "m*.txt");
    TSearchRec rec;
    ASSERT_TRUE(entries.Next(rec));
    EXPECT_EQ(rec.Name,
        "M\xf6"
        "bel.txt"); // CP1252
    EXPECT_TRUE(rec.NameExact);
    EXPECT_EQ(rec.HostPath, file);
}

// Removals through the file system: relative to the folder the walk or listing holds, by
// the rule of the Linux build (a read-only file and a folder stay, a link goes itself),
// and a move out never replaces what is at the target's name.
TEST_F(FilesWin32, RemovalsAndMovesOutKeepTheRules)
{
    const TFakeReparsePoints reparse({ L"\\JPG\\link.jpg" });
    MakeReadOnly(Host("Programme/Plansmith/Agency/JPG/a.jpg"));
    temp_.Write("bundle/files/taken.jpg", "taken");
    const TFileSystem disk { host_ };
    const TWinePrefix::TFolder jpg = host_.OpenFolder("C:\\Programme\\Plansmith\\Agency\\JPG");
    const TFolderHandle bundle = TFolderHandle::Open(temp_.Path() / "bundle" / "files");
    ASSERT_TRUE(jpg.Handle.IsOpen());
    ASSERT_TRUE(bundle.IsOpen());
    const auto removal = [&](const std::string& name) {
        TFileRemoval file;
        file.Folder = &jpg.Handle;
        file.EntryName = name;
        file.HostPath = JoinHostPath(jpg.HostPath, name);
        return file;
    };
    struct TCase {
        const char* Name;
        const char* Target;
        bool Moved;
    };
    const TCase cases[] = {
        { "a.jpg", "1-a.jpg", false }, // read-only
        { "sub", "2-sub", false }, // a folder
        { "link.jpg", "taken.jpg", false }, // the target's name is taken
        { "link.jpg", "3-link.jpg", true }, // a link goes itself
        { "none.jpg", "4-none.jpg", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(disk.MoveFileOut(removal(c.Name), bundle, c.Target), c.Moved) << c.Name << " " << c.Target;
    EXPECT_EQ(TestSupport::ReadAll(temp_.Path() / "bundle/files/taken.jpg"), "taken");
    EXPECT_EQ(TestSupport::ReadAll(temp_.Path() / "bundle/files/3-link.jpg"), "link");
    EXPECT_TRUE(PathInfo(Host("Programme/Plansmith/Agency/JPG/a.jpg")).Exists());
    EXPECT_EQ(ListFolder(bundle).size(), 2u);

    EXPECT_FALSE(disk.RemoveFile(removal("a.jpg")));
    EXPECT_FALSE(disk.RemoveFile(removal("sub")));
    EXPECT_FALSE(disk.RemoveFile(removal("..\\..\\..\\..\\Outside\\secret.jpg")));
    EXPECT_TRUE(PathInfo(Host("Outside/secret.jpg")).Exists());
    EXPECT_TRUE(disk.DeleteFile("c:\\programme\\plansmith\\agency\\jpg\\SUB\\B.JPG"));
    EXPECT_FALSE(PathInfo(Host("Programme/Plansmith/Agency/JPG/sub/b.jpg")).Exists());
}

// A script's second name in a bundle (CreateHardLinkW): made for the version looked at
// with one name, refused for a file written since or with another name already; a save's
// step before its rename sees the old file in place, and the rename leaves the second name
// the old file's only one.
TEST_F(FilesWin32, ASecondNameIsMadeOnlyForAnUnchangedFileWithOneName)
{
    const auto script = temp_.Write("drive_c/Import/a{1}.uni", "old");
    const auto other = temp_.Write("drive_c/Import/b{2}.uni", "other");
    temp_.Write("bundle/files/keep", "");
    const TFolderHandle bundle = TFolderHandle::Open(temp_.Path() / "bundle" / "files");
    ASSERT_TRUE(bundle.IsOpen());

    const auto version = FileVersionOf(script);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->Links, 1u);
    SaveLinesToHost(script, { "new" }, {},
        [&] { EXPECT_TRUE(LinkUnchangedFile(script, *version, bundle, "1-a{1}.uni")); });
    EXPECT_EQ(TestSupport::ReadAll(script), "new\r\n");
    EXPECT_EQ(TestSupport::ReadAll(temp_.Path() / "bundle/files/1-a{1}.uni"), "old");
    EXPECT_EQ(FileVersionOf(temp_.Path() / "bundle/files/1-a{1}.uni")->Links, 1u);
    EXPECT_EQ(FileVersionOf(script)->Links, 1u);

    const auto before = FileVersionOf(other);
    ASSERT_TRUE(before);
    temp_.Write("drive_c/Import/b{2}.uni", "other, longer");
    EXPECT_FALSE(LinkUnchangedFile(other, *before, bundle, "2-b{2}.uni"));
    EXPECT_FALSE(PathInfo(temp_.Path() / "bundle/files/2-b{2}.uni").Exists());
    ASSERT_TRUE(::CreateHardLinkW(
        Win32::LongPath(temp_.Path() / "elsewhere").c_str(), Win32::LongPath(other).c_str(), nullptr));
    const auto twoNames = FileVersionOf(other);
    ASSERT_TRUE(twoNames);
    EXPECT_FALSE(LinkUnchangedFile(other, *twoNames, bundle, "3-b{2}.uni"));
    EXPECT_FALSE(PathInfo(temp_.Path() / "bundle/files/3-b{2}.uni").Exists());
}

// A file put in the place of one the listing showed is not the file listed: it stays.
TEST_F(FilesWin32, TheFileRemovedIsTheOneTheListingShowed)
{
    const TFileSystem disk { host_ };
    TDirEnumeration entries = disk.Enumerate("C:\\Programme\\Plansmith\\Agency\\JPG\\sub", "*.*");
    TSearchRec rec;
    ASSERT_TRUE(entries.Next(rec));
    ASSERT_EQ(rec.Name, "b.jpg");
    // Both exist at once, so the newcomer cannot have the listed file's index.
    const auto other = temp_.Write("drive_c/Programme/Plansmith/Agency/JPG/other.jpg", "another");
    ASSERT_TRUE(::MoveFileExW(
        Win32::LongPath(other).c_str(), Win32::LongPath(rec.HostPath).c_str(), MOVEFILE_REPLACE_EXISTING));
    TFileRemoval removal;
    removal.Folder = &entries.Folder();
    removal.EntryName = rec.DiskName;
    removal.HostPath = rec.HostPath;
    EXPECT_FALSE(disk.RemoveFile(removal));
    EXPECT_EQ(TestSupport::ReadAll(rec.HostPath), "another");
}

// The read-only attribute keeps a script file as no write bit does on Linux: it is neither
// replaced nor deleted.
TEST_F(FilesWin32, AReadOnlyScriptFileIsNeitherReplacedNorDeleted)
{
    const auto script = temp_.Write("drive_c/Programme/Plansmith/Import/Moebel.uni", "[Moebel]\r\n");
    const TFileSystem disk { host_ };
    disk.SaveLines("C:\\Programme\\Plansmith\\Import\\Moebel.uni", { "[Moebel]", "Neu" });
    EXPECT_EQ(TestSupport::ReadAll(script), "[Moebel]\r\nNeu\r\n");
    EXPECT_EQ(disk.LoadLines("c:\\programme\\plansmith\\import\\MOEBEL.UNI"),
        (std::vector<std::string> { "[Moebel]", "Neu" }));
    MakeReadOnly(script);
    try {
        disk.SaveLines("C:\\Programme\\Plansmith\\Import\\Moebel.uni", { "x" });
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.File(), "C:\\Programme\\Plansmith\\Import\\Moebel.uni");
    }
    EXPECT_FALSE(disk.DeleteFile("C:\\Programme\\Plansmith\\Import\\Moebel.uni"));
    EXPECT_EQ(TestSupport::ReadAll(script), "[Moebel]\r\nNeu\r\n");
}
