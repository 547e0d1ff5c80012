// SPDX-License-Identifier: MIT
// The Reg* accessor against the registry the tests run on (Wine's, in the test prefix):
// each test works in a key of its own below HKEY_CURRENT_USER\Software\ZorvikTest.
#include "regkey.h"

#include "registry.h"
#include "registrytextcases.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Platform::Win32::TRawValue;
using Platform::Win32::TRegKey;

// Exercises TRegKey against a real registry key. The fixture creates the key, and Set, SetText and
// Present work on it through the raw handle, so values TRegKey would not write can be planted and
// its results checked without relying on it. Each test then opens the same path through TRegKey,
// for reading or for writing, and checks how names and data convert, which value a name stands for
// and what is refused. Nothing is shared between tests, since the key is deleted before and after
// each one.
class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = "Software\\ZorvikTest\\" + std::to_string(GetCurrentProcessId()) + "-" + info->name();
        // gtest puts a slash into the names of parameterised tests; here it becomes a dash.
        std::replace(path_.begin(), path_.end(), '/', '-');
        wide_ = std::wstring(path_.begin(), path_.end());
        RegDeleteTreeW(HKEY_CURRENT_USER, wide_.c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wide_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key_, nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, and then key_ is still null.
        if (key_)
            RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, wide_.c_str());
        // Succeeds only once no subkey is left, so the keys of a parallel run stay.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZorvikTest");
    }

    // Type and size are stored as given, with no check that they fit together, which is what lets
    // the tests plant odd values.
    void Set(const std::wstring& name, DWORD type, const void* data, std::size_t size)
    {
        ASSERT_EQ(RegSetValueExW(
                      key_, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
            ERROR_SUCCESS);
    }
    void SetText(
        const std::wstring& name, const std::u16string& units, DWORD type = REG_SZ, bool withNul = true)
    {
        std::u16string data = units;
        // Without this the value is stored unterminated, as other programs may leave it.
        if (withNul)
            data += u'\0';
        Set(name, type, data.data(), data.size() * sizeof(char16_t));
    }
    bool Present(const std::wstring& name) const
    {
        // With no buffers passed, the call only tells whether the value exists.
        return RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    std::string path_;
    std::wstring wide_;
    HKEY key_ = nullptr;
};

TEST_F(RegKeyTest, TextValuesReadAsOnLinux)
{
    int index = 0;
    // The values are named v0, v1 and so on in table order, so the loop below has to count from 0
    // again to pair each with its case.
    for (const auto& textCase : PlatformTest::kRegistryTextCases)
        SetText(L"v" + std::to_wstring(index++), textCase.Data);
    TRegKey key;
    ASSERT_EQ(key.Open(path_, false), ERROR_SUCCESS);
    index = 0;
    for (const auto& textCase : PlatformTest::kRegistryTextCases)
        EXPECT_EQ(key.ReadString("v" + std::to_string(index++)), textCase.Read) << textCase.Name;
}

TEST_F(RegKeyTest, ReadStringByTypeAndShape)
{
    const DWORD number = 42;
    const char bytes[] = { 1, 2, 3 };
    SetText(L"Expand", u"%USERPROFILE%\\Import", REG_EXPAND_SZ);
    SetText(L"NoNul", u"Lampe", REG_SZ, false);
    // Five bytes make the units a and b and leave one byte over; the literal's own terminator is
    // not counted.
    Set(L"OddSize", REG_SZ, "a\0b\0c", 5);
    Set(L"NoData", REG_SZ, nullptr, 0);
    Set(L"NumberNoData", REG_DWORD, nullptr, 0);
    Set(L"Number", REG_DWORD, &number, sizeof number);
    Set(L"Binary", REG_BINARY, bytes, sizeof bytes);
    // The s suffix keeps the embedded NULs, giving four units. SetText adds a fifth, the empty
    // string that ends the list.
    SetText(L"Multi", u"a\0b\0"s, REG_MULTI_SZ);

    TRegKey key;
    ASSERT_EQ(key.Open(path_, false), ERROR_SUCCESS);
    EXPECT_EQ(key.ReadString("Expand"), "%USERPROFILE%\\Import"); // not expanded
    EXPECT_EQ(key.ReadString("NoNul"), "Lampe");
    EXPECT_EQ(key.ReadString("OddSize"), "ab"); // the odd byte is no unit
    EXPECT_EQ(key.ReadString("NoData"), "");
    EXPECT_EQ(key.ReadString("NumberNoData"), ""); // no data reads as empty whatever the type
    EXPECT_EQ(key.ReadString("Missing"), "");
    // These three hold data of a type that is not a single text, and that throws instead of
    // reading as empty.
    EXPECT_THROW(key.ReadString("Number"), Platform::ERegistryError);
    EXPECT_THROW(key.ReadString("Binary"), Platform::ERegistryError);
    EXPECT_THROW(key.ReadString("Multi"), Platform::ERegistryError);
}

TEST_F(RegKeyTest, NamesReadAsCp1252AndFoundIgnoringCase)
{
    SetText(L"Sessel01", u"Sessel");
    SetText(L"St\u00fchle", u"St\u00fchle");
    SetText(L"Bett \u20ac", u"Bett");
    // U+0100 has no place in CP1252, so this name reads as "Tisch?".
    SetText(L"Tisch\u0100", u"Tisch");
    TRegKey key;
    ASSERT_EQ(key.Open(path_, false), ERROR_SUCCESS);
    std::vector<std::string> names { "before" };
    key.GetValueNames(names);
    // Windows promises no order for the values, so the names are sorted before comparing, without
    // the entry that was there first.
    std::vector<std::string> sorted(names.begin() + 1, names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names.front(), "before"); // appended
    EXPECT_EQ(sorted, (std::vector<std::string> { "Bett \x80", "Sessel01", "St\xfchle", "Tisch?" }));

    EXPECT_TRUE(key.ValueExists("SESSEL01"));
    // DC is the capital of FC in CP1252, so case is ignored beyond ASCII too.
    EXPECT_TRUE(key.ValueExists("ST\xdcHLE"));
    EXPECT_TRUE(key.ValueExists("bett \x80"));
    EXPECT_TRUE(key.ValueExists("tisch?")); // by what it reads as
    EXPECT_FALSE(key.ValueExists("Tisch"));
    // The question mark is no wildcard: Sessel01 converts without loss and matches only its own
    // name.
    EXPECT_FALSE(key.ValueExists("Sessel0?"));
    EXPECT_EQ(key.ReadString("Tisch?"), "Tisch");
}

TEST_F(RegKeyTest, DeletesOnlyTheOneValueANameStandsFor)
{
    SetText(L"Tisch\u0100", u"Tisch");
    SetText(L"Stuhl\u0100", u"eins");
    // U+0100 and U+0102 both turn into a question mark, so this name and the one above cannot be
    // told apart in CP1252.
    SetText(L"Stuhl\u0102", u"zwei");
    SetText(L"Lampe:1", u"Lampe");
    TRegKey key;
    ASSERT_EQ(key.Open(path_, true), ERROR_SUCCESS);

    EXPECT_TRUE(key.DeleteValue("lampe:1"));
    EXPECT_FALSE(Present(L"Lampe:1"));
    EXPECT_FALSE(key.DeleteValue("Lampe:1")); // gone already
    // The lossy name is enough here, because just one value reads as "Tisch?".
    EXPECT_TRUE(key.DeleteValue("Tisch?"));
    EXPECT_FALSE(Present(L"Tisch\u0100"));

    // Two values read as "Stuhl?": both can be tested and read, neither is deleted.
    EXPECT_TRUE(key.ValueExists("Stuhl?"));
    EXPECT_EQ(key.ReadString("Stuhl?"), "eins");
    // A raw read is the first half of taking a value out and putting it back, so it gives nothing
    // when the name is ambiguous.
    EXPECT_FALSE(key.ReadRaw("Stuhl?"));
    EXPECT_FALSE(key.DeleteValue("Stuhl?"));
    EXPECT_TRUE(Present(L"Stuhl\u0100"));
    EXPECT_TRUE(Present(L"Stuhl\u0102"));
}

TEST_F(RegKeyTest, OpeningNeverCreatesAndReadingCannotDelete)
{
    SetText(L"Tisch", u"Tisch");
    TRegKey key;
    EXPECT_EQ(key.Open(path_ + "\\Missing", false), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.Open(path_ + "\\Missing", true), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen());
    HKEY probe = nullptr;
    // Asks Windows directly, to make sure the failed open for writing left no key behind.
    EXPECT_EQ(RegOpenKeyExW(key_, L"Missing", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);

    std::vector<std::string> names;
    // On a key that is not open, listing and testing find nothing, while reading a value throws.
    key.GetValueNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(key.ValueExists("Tisch"));
    EXPECT_THROW(key.ReadString("Tisch"), Platform::ERegistryError);

    ASSERT_EQ(key.Open(path_, false), ERROR_SUCCESS);
    // Deleting through a key opened for reading throws here, whereas TRegistry returns false.
    EXPECT_THROW(key.DeleteValue("Tisch"), Platform::ERegistryError);
    EXPECT_TRUE(Present(L"Tisch"));
    key.Close();
    EXPECT_FALSE(key.IsOpen());
}

TEST_F(RegKeyTest, RawValuesComeBackAsTheyWere)
{
    const DWORD number = 0x2a;
    const char bytes[] = { 0, 1, 2, '\xff' };
    SetText(L"Sessel \u00c4", u"Sessel \u00c4 \u0100");
    SetText(L"Expand", u"%TEMP%", REG_EXPAND_SZ);
    SetText(L"Multi", u"a\0b\0"s, REG_MULTI_SZ);
    SetText(L"NoNul", u"x", REG_SZ, false);
    Set(L"Number", REG_DWORD, &number, sizeof number);
    Set(L"Binary", REG_BINARY, bytes, sizeof bytes);
    Set(L"Empty", REG_SZ, nullptr, 0);

    TRegKey key;
    ASSERT_EQ(key.Open(path_, true), ERROR_SUCCESS);
    // Each value is read raw, deleted and created again from what was read. NoNul and Empty would
    // show a terminator added on the way, and Multi a cut at the first NUL.
    for (const char* name : { "Sessel \xc4", "Expand", "Multi", "NoNul", "Number", "Binary", "Empty" }) {
        SCOPED_TRACE(name);
        const std::optional<TRawValue> before = key.ReadRaw(name);
        ASSERT_TRUE(before);
        ASSERT_TRUE(key.DeleteValue(name));
        EXPECT_FALSE(key.ReadRaw(name));
        key.CreateValue(*before);
        const std::optional<TRawValue> after = key.ReadRaw(name);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->Name, before->Name);
        EXPECT_EQ(after->Type, before->Type);
        EXPECT_EQ(after->Data, before->Data);
        // Never over a value that is there.
        EXPECT_THROW(key.CreateValue(*before), Platform::ERegistryError);
    }
    const std::optional<TRawValue> number2 = key.ReadRaw("Number");
    ASSERT_TRUE(number2);
    EXPECT_EQ(number2->Type, static_cast<std::uint32_t>(REG_DWORD));
    // The number is stored with its lowest byte first, so 0x2a becomes 2a 00 00 00. The length is
    // given because the string would otherwise end at the first zero.
    EXPECT_EQ(number2->Data, std::string("\x2a\0\0\0", 4));

    TRegKey readOnly;
    ASSERT_EQ(readOnly.Open(path_, false), ERROR_SUCCESS);
    // Data holds bytes, not characters: n and the terminator are two bytes each.
    TRawValue fresh { L"Neu", REG_SZ, std::string("n\0\0\0", 4) };
    EXPECT_THROW(readOnly.CreateValue(fresh), Platform::ERegistryError);
    EXPECT_FALSE(Present(L"Neu"));
}

} // namespace
