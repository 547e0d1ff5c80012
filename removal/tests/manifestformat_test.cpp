// SPDX-License-Identifier: MIT
// Manifests as earlier versions wrote them (data/): they still load, and saving what was
// loaded gives the same bytes again.
#include "restorebundle.h"

#include "fileops.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Removal;

namespace {

std::string Bytes(const std::filesystem::path& file)
{
    return Platform::ReadFileBytes(file);
}

TEST(ManifestFormat, EarlierManifestsLoadAndSaveToTheSameBytes)
{
    for (const char* name : { "manifest-v1-full.json", "manifest-v1-empty.json" }) {
        // Names the manifest in a failure message, since one test body covers both files.
        SCOPED_TRACE(name);
        const std::string original = Bytes(std::filesystem::path(ZORVIK_MANIFEST_DATA) / name);
        TestSupport::TTempDir in;
        in.Write(kManifestName, original);
        const TBundleManifest manifest = LoadManifest(in.Path());
        // A second folder, so the comparison below reads what SaveManifest wrote and not the copy
        // put into the first one.
        TestSupport::TTempDir out;
        SaveManifest(out.Path(), manifest);
        EXPECT_EQ(Bytes(out.Path() / kManifestName), original);
    }
}

TEST(ManifestFormat, EarlierManifestKeepsItsBytes)
{
    TestSupport::TTempDir in;
    in.Write(kManifestName, Bytes(std::filesystem::path(ZORVIK_MANIFEST_DATA) / "manifest-v1-full.json"));
    const TBundleManifest manifest = LoadManifest(in.Path());
    // The literal is split because f is a hex digit: written in one piece, \xfef would be read as
    // a single escape.
    EXPECT_EQ(manifest.Prefix.string(),
        "/home/anna/Games/pr\xff\xfe"
        "fix");
    EXPECT_EQ(manifest.Kind, TItemKind::Gadget);
    EXPECT_EQ(manifest.State, TBundleState::Complete);
    EXPECT_EQ(manifest.ValueName, "Uhr \x80\x81\xc4\x7f:1");
    // The length is given because the text holds a zero byte: without it the string would end
    // after 20 bytes, before the last Uhr.
    EXPECT_EQ(manifest.DisplayText, std::string("\"Uhr\" \\ / \x01\t\n\r\x1f\x9d \xe4\xdf|\0Uhr", 24));
    // Ends the test on a wrong count, as the lines below index up to entry 4.
    ASSERT_EQ(manifest.Entries.size(), 5u);
    EXPECT_EQ(manifest.Entries[0].Kind, TBundleEntryKind::ScriptRewrite);
    EXPECT_EQ(manifest.Entries[0].Role, Platform::TFileRole::Script);
    EXPECT_EQ(manifest.Entries[0].OriginalSha256, std::string(64, 'a'));
    EXPECT_EQ(manifest.Entries[0].WrittenSha256, std::string(64, 'b'));
    EXPECT_EQ(manifest.Entries[1].HostPath.string(), "/home/anna/a\x01\xc3.jpg");
    EXPECT_EQ(manifest.Entries[1].WindowsPath, "C:\\a\x01\xc4.jpg");
    EXPECT_EQ(manifest.Entries[2].Role, Platform::TFileRole::Surface);
    EXPECT_EQ(manifest.Entries[2].HostPath.string(), "/home/anna/Srf/\xc3\xa4.srf");
    EXPECT_EQ(manifest.Entries[3].Lines, "\"Uhr\"=hex:00,\\\n  01\n");
    // Eleven bytes take in the zero after the a and the one written at the end, but not the
    // literal's own terminator.
    EXPECT_EQ(manifest.Entries[4].Lines, std::string("\"U\"=\"a\0b\"\n\0", 11));
}

// Regression: the saved copy's name was written as text, so a file name that is not UTF-8
// (or one cut inside a character) came back as another name and restore missed the file.
TEST(ManifestFormat, SavedNamesThatAreNotUtf8ComeBackAsTheyWere)
{
    TBundleManifest manifest;
    manifest.Prefix = "/p";
    manifest.StartTime = "2026-12-22T07:31:12.345Z";
    TBundleEntry entry;
    entry.HostPath = "/p/drive_c/x\xe4.jpg";
    entry.Saved = "0001-x\xe4.jpg";
    manifest.Entries.push_back(entry);
    // push_back stored a copy, so changing entry leaves the first one's name alone. 0xC3 begins a
    // two-byte UTF-8 character whose second byte is missing here.
    entry.Saved = "0002-\xc3";
    manifest.Entries.push_back(entry);
    TestSupport::TTempDir dir;
    SaveManifest(dir.Path(), manifest);
    const TBundleManifest loaded = LoadManifest(dir.Path());
    ASSERT_EQ(loaded.Entries.size(), 2u);
    EXPECT_EQ(loaded.Entries[0].Saved, "0001-x\xe4.jpg");
    EXPECT_EQ(loaded.Entries[1].Saved, "0002-\xc3");
}

TEST(ManifestFormat, DamagedManifestsAreRefused)
{
    // In order: no JSON at all, an array instead of an object, version 2, an unknown state, a
    // prefix that is not hex digits, and a saved name that steps to the parent folder.
    for (const char* text : { "", "[]", "{\"version\": 2}", "{\"version\": 1, \"state\": \"odd\"}",
             "{\"version\": 1, \"state\": \"complete\", \"prefixHex\": \"zz\"}",
             "{\"version\": 1, \"state\": \"complete\", \"entries\": [{\"action\": \"remove\", \"saved\": "
             "\"..\", "
             "\"hostPath\": \"/a\"}]}" }) {
        TestSupport::TTempDir dir;
        dir.Write(kManifestName, text);
        EXPECT_THROW(LoadManifest(dir.Path()), EBundleError) << text;
    }
}

} // namespace
