// SPDX-License-Identifier: MIT
// FindIgnoringAsciiCase against lower-casing the text and searching it plainly; the pre-filter
// over many files against FileHoldsName file by file; the name table the passes over a
// block's names use.

#include "namelist.h"
#include "namesearch.h"
#include "nameset.h"

#include "fileerror.h"
#include "fileops.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t Plain(std::string text, std::string_view lowerNeedle)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text.find(lowerNeedle);
}

struct TCase {
    const char* Text;
    const char* Needle;
    std::size_t At;
};

TEST(FindIgnoringAsciiCase, FoldsOnlyAsciiLetters)
{
    const TCase cases[] = {
        { "", "", 0 },
        { "abc", "", 0 },
        { "ab", "abc", npos },
        { "xxNirGENDSyy", "nirgends", 2 },
        { "abAB", "ab", 0 },
        { "xyZ", "z", 2 },
        // 0x40 and 0x60, 0x5B and 0x7B differ in the letters' case bit but are no letters.
        { "@", "`", npos },
        { "[x]", "{x}", npos },
        { "`x{", "`x{", 0 },
        { "\xC4pfel", "\xE4pfel", npos },
        { "a_B(x", "_b(", 1 },
        { "furnKATALOG7_3(", "katalog7_3", 4 },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Removal::FindIgnoringAsciiCase(c.Text, c.Needle), c.At) << c.Text << " / " << c.Needle;
}

// Every length and place around the sixteen- and thirty-two-byte steps, and texts of few different bytes
// so that near matches are everywhere: always the plain search's answer.
TEST(FindIgnoringAsciiCase, AgreesWithThePlainSearchEverywhere)
{
    for (std::size_t size = 0; size <= 80; ++size)
        for (std::size_t at = 0; at + 3 <= size; ++at) {
            std::string text(size, 'k');
            text.replace(at, 3, "KeY");
            EXPECT_EQ(Removal::FindIgnoringAsciiCase(text, "key"), at);
            text[at + 2] = 'X';
            EXPECT_EQ(Removal::FindIgnoringAsciiCase(text, "key"), npos);
        }
    std::mt19937 random(18);
    const std::string alphabet = "aAbB@`";
    const std::string lowerAlphabet = "ab@`";
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 100, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        std::string needle(1 + random() % 5, ' ');
        for (char& c : needle)
            c = lowerAlphabet[random() % lowerAlphabet.size()];
        ASSERT_EQ(Removal::FindIgnoringAsciiCase(text, needle), Plain(text, needle))
            << text << " / " << needle;
    }
}

// Every byte value, at every place of the sixteen-byte steps, behind text already there.
TEST(AppendStrippedLower, DropsBytesUpTo32AndLowerCasesAsciiLettersOnly)
{
    std::mt19937 random(32);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 100, ' ');
        for (char& c : text)
            c = static_cast<char>(random() % 3 == 0 ? random() % 40 : random() % 256);
        std::string expected = "Kept";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte > 32)
                expected += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
        }
        std::string out = "Kept";
        Removal::AppendStrippedLower(text, out);
        ASSERT_EQ(out, expected) << round;
    }
}

} // namespace

namespace {

// Many references to few names, the empty name and one longer than a chunk of kept bytes:
// each name keeps the number it first got while the table grows, and holds its own copy.
// Enough files for every thread to take many, the name across the edge of a read piece in
// some, and several files that cannot be read: the results are those of FileHoldsName in
// order, up to the first of them, whichever thread met it.
TEST(FilesHoldName, GivesTheFileByFileResultsUpToTheFirstFailureInOrder)
{
    const TestSupport::TTempDir dir;
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(dir.Path()) };
    const std::string piece(128 << 10, 'x');
    std::vector<Removal::TNameProbeFile> files;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".uni";
        std::string bytes = "function serv";
        if (i % 50 == 0)
            bytes = piece.substr(3) + "mOeBel01(";
        else if (i % 7 == 0)
            bytes += "MOEBEL01(";
        else if (i % 5 == 0)
            bytes += "moebel0";
        if (i % 97 != 96 || i < 500)
            dir.Write(name, bytes);
        files.push_back({ dir.Path() / name, name });
    }
    std::string buffer;
    const Removal::TNameProbeResults results = Removal::FilesHoldName(fileSystem, files, "moebel01", buffer);
    ASSERT_EQ(results.Holds.size(), files.size());
    std::size_t firstMissing = files.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            ASSERT_EQ(results.Holds[i] != 0,
                Removal::FileHoldsName(
                    fileSystem, files[i].HostPath, files[i].DisplayName, "moebel01", buffer))
                << i;
        } catch (const Platform::EFileError&) {
            firstMissing = i;
            break;
        }
    }
    ASSERT_EQ(firstMissing, 581u); // and four more missing after it
    EXPECT_EQ(results.FailedAt, firstMissing);
    try {
        std::rethrow_exception(results.Failure);
    } catch (const Platform::EFileError& error) {
        EXPECT_EQ(error.File(), "f581.uni");
    }

    const std::vector<Removal::TNameProbeFile> none;
    const Removal::TNameProbeResults empty = Removal::FilesHoldName(fileSystem, none, "moebel01", buffer);
    EXPECT_TRUE(empty.Holds.empty());
    EXPECT_EQ(empty.FailedAt, 0u);
    EXPECT_FALSE(empty.Failure);
}

TEST(NameSet, NumbersEachNameOnceAcrossGrowth)
{
    Removal::TNameSet set(3);
    std::vector<std::string> names { "", std::string(70000, 'x') };
    for (int i = 0; i < 5000; ++i)
        names.push_back("s" + std::to_string(i));
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string copy = names[i]; // the table must not keep the caller's bytes
            const auto [index, added] = set.InsertAt(copy);
            EXPECT_EQ(index, i);
            EXPECT_EQ(added, round == 0);
        }
    EXPECT_EQ(set.Size(), names.size());
    EXPECT_EQ(set.IndexOf("s4999"), names.size() - 1);
    EXPECT_FALSE(set.Contains("s5000"));
    EXPECT_FALSE(set.Contains("S1"));
    EXPECT_EQ((Removal::TNameList { "b", "a", "b", "", "a", "" }).Distinct(),
        (std::vector<std::string> { "b", "a", "" }));
}

// A batch numbers its names as one InsertAt after another would, the table growing in the
// middle of a batch and a name repeated inside one included.
TEST(NameSet, NumbersABatchAsOneNameAfterAnother)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("n" + std::to_string(i * 7 % 1000) + (i % 3 == 0 ? ".srf" : ""));
    const std::vector<std::string_view> views(names.begin(), names.end());
    Removal::TNameSet batched;
    std::vector<std::uint32_t> numbers(views.size());
    batched.InsertAll(views.data(), views.size(), numbers.data());
    Removal::TNameSet single;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(numbers[i], single.InsertAt(names[i]).first) << names[i];
        EXPECT_EQ(batched.Name(numbers[i]), names[i]);
    }
    EXPECT_EQ(batched.Size(), single.Size());
}

// Lists of one table and of two: joining, taking over and dropping keep the order and the
// duplicates, and the question of a drop is asked once per distinct name.
TEST(NameList, KeepsOrderAndDuplicatesAcrossTables)
{
    using Strings = std::vector<std::string>;
    Removal::TNameList a { "x", "y", "x" };
    Removal::TNameList b { "y", "z", "z", "w" };
    Removal::TNameList joined = a;
    joined.Append(b); // another table
    EXPECT_EQ(joined, (Strings { "x", "y", "x", "y", "z", "z", "w" }));
    joined.Append(joined); // its own table
    EXPECT_EQ(joined.size(), 14u);
    EXPECT_EQ(joined[13], "w");
    EXPECT_EQ(a, (Strings { "x", "y", "x" })); // the copy shares a table it added to

    Removal::TNameList taken;
    taken.Take(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(taken, (Strings { "y", "z", "z", "w" }));
    taken.Take(a);
    EXPECT_EQ(taken, (Strings { "y", "z", "z", "w", "x", "y", "x" }));
    EXPECT_TRUE(taken == (Removal::TNameList { "y", "z", "z", "w", "x", "y", "x" }));
    EXPECT_FALSE(taken == (Removal::TNameList { "y", "z", "z", "w", "x", "y" }));

    Strings asked;
    taken.EraseIf([&asked](std::string_view name) {
        asked.emplace_back(name);
        return name == "z" || name == "x";
    });
    EXPECT_EQ(asked, (Strings { "y", "z", "w", "x" }));
    EXPECT_EQ(taken, (Strings { "y", "w", "y" }));
    EXPECT_EQ(taken.Distinct(), (Strings { "y", "w" }));
    EXPECT_EQ(taken.Strings(), (Strings { "y", "w", "y" }));
    taken.EraseIf([](std::string_view) { return true; });
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(taken.Distinct().empty());
}

} // namespace
