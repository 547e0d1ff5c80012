// SPDX-License-Identifier: MIT
#include "collation.h"
#include "itemlist.h"
#include "plaincollation.h"

#include "qtext.h"
#include "textutil.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace Platform;
using Catalogue::TItemList;
using Catalogue::TMoebelItem;

namespace {

// The reference the tests measure against: index 0 gives German rules and any other index US
// English. It has to agree with what Catalogue::CollationLanguage makes of the same index, since
// the tests compare results from both.
QCollator ListCollator(int langIndex)
{
    QCollator collator(langIndex == 0 ? QLocale(QLocale::German, QLocale::Germany)
                                      : QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare one by one, not by their value, so "10" sorts before "9".
    collator.setNumericMode(false);
    return collator;
}

// Comparisons promise only a sign, not a size, so results from different sources must be reduced
// to -1, 0 or 1 before they can be equal: -7 gives 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Texts of letters (both cases), umlauts and other accented letters of the code page,
// digits, blanks and punctuation; every character of them has a plain key.
std::string PlainText(std::mt19937& random)
{
    // The bytes are Windows-1252. A character without a plain key must not be added here, because
    // the first test asserts a key for each text drawn from this pool.
    static const std::string pool = std::string("aAbBeEoOuUsSzZ019 -_.,'&()/+") + "\xe4\xc4\xf6\xd6\xfc\xdc"
        + "\xe9\xc9\xe8\xea\xe0\xe2\xe7\xf1\xe5\xf4\xfb\xee\xef\xeb\xff\x9f\x8a\x9a\x8e\x9e";
    std::string text;
    // Lengths run from 0 to 8, so the empty text turns up too, and short texts often share a
    // beginning or differ in one character.
    const std::size_t length = random() % 9;
    for (std::size_t i = 0; i < length; ++i)
        text += pool[random() % pool.size()];
    return text;
}

// Each text is compared with each, itself included and in both directions, so equality and the
// reversed sign are tested as well. The collator gives the expected sign; the caption collator and
// the bytes of the plain keys must both match it.
TEST(PlainCollation, KeysCompareAsTheCollatorOnAccentsCaseDigitsAndPunctuation)
{
    for (int lang : { 0, 1 }) {
        const QCollator collator = ListCollator(lang);
        const TPlainCollation plain(collator);
        const TCaptionCollator caption(Catalogue::CollationLanguage(lang));
        std::mt19937 random(7 + lang);
        // Texts that share most of their letters, so that accents and case decide often.
        std::vector<std::string> texts { "",
            "M\xf6"
            "bel",
            "Mobel", "MOBEL",
            "M\xf6"
            "bel 2",
            "Moebel", "\xc4pfel", "Apfel", "a", "A", "\xe4", "\xc4", "ab",
            "\xe4"
            "b",
            "a-b", "a b", "ab ", "10", "9", "1 0", "Z\xfcrich", "Zurich", "Zu rich",
            "\x8a"
            "arm",
            "Sarm",
            "\x9e"
            "ab",
            "zab" };
        for (int i = 0; i < 400; ++i)
            texts.push_back(PlainText(random));
        for (const std::string& a : texts) {
            std::string keyA;
            ASSERT_TRUE(plain.AppendKey(a, keyA)) << a;
            for (const std::string& b : texts) {
                std::string keyB;
                ASSERT_TRUE(plain.AppendKey(b, keyB));
                const int expected = Sign(collator.compare(Platform::ToQString(a), Platform::ToQString(b)));
                // There is no Sign around Compare, so it must itself return exactly -1, 0 or 1.
                ASSERT_EQ(caption.Compare(a, b), expected);
                // string_view compares bytes as unsigned values, and a key that is the beginning
                // of another comes first.
                ASSERT_EQ(Sign(std::string_view(keyA).compare(keyB)), expected)
                    << "lang " << lang << ": \"" << Platform::Cp1252ToUtf8(a) << "\" vs \""
                    << Platform::Cp1252ToUtf8(b) << "\"";
            }
        }
    }
}

TEST(PlainCollation, OtherCharactersHaveNoKey)
{
    const TPlainCollation plain(ListCollator(0));
    // Some literals are split because a hex escape takes in all hex digits that follow: unsplit,
    // the "e" after \xdf would become part of the number.
    for (const char* text : { "Stra\xdf"
                              "e",
             "\xe6sthetik",
             "\x8c"
             "uvre",
             "Tab\there",
             "no\xa0"
             "break",
             "dots\x85", "\x81", "\x7f", "\xbd", "\x99", "\xb2" }) {
        // The string starts filled to show that a refused text leaves it as it was, even when, as
        // in "Tab\there", characters with keys come before the one without.
        std::string keys = "kept";
        EXPECT_FALSE(plain.AppendKey(text, keys)) << text;
        EXPECT_EQ(keys, "kept");
    }
}

// The signs that weigh as one character (€ among them) have keys, and texts of them, of
// ASCII and of letters compare by their keys as the collator compares them.
TEST(PlainCollation, SignsOfTheirOwnHaveKeysThatCompareAsTheCollator)
{
    for (int lang : { 0, 1 }) {
        const QCollator collator = ListCollator(lang);
        const TPlainCollation plain(collator);
        std::string keys;
        // Asserted by itself because the loop below silently passes over a sign without a key, so
        // the comparison would still succeed if this one lost its key.
        ASSERT_TRUE(plain.AppendKey("Preis \x80", keys));
        std::string pool = "aAeE09 -.,\xe4\xc4\xe9";
        // The counter is wider than a byte, since an unsigned char could never exceed 0xff and the
        // loop would not end.
        for (unsigned byte = 0x80; byte <= 0xff; ++byte) {
            const std::string sign(1, static_cast<char>(byte));
            std::string key;
            // The ranges with the accented letters are left out whole, so only bytes from 0x80 to
            // 0x89 and from 0xa0 to 0xbf can join the pool, and of these only the ones that have a
            // key.
            if (plain.AppendKey(sign, key) && !(byte >= 0xc0 || (byte >= 0x8a && byte <= 0x9f)))
                pool += sign;
        }
        std::mt19937 random(11 + lang);
        std::vector<std::string> texts;
        for (int i = 0; i < 300; ++i) {
            std::string text;
            for (std::size_t k = random() % 6; k > 0; --k)
                text += pool[random() % pool.size()];
            texts.push_back(text);
        }
        for (const std::string& a : texts) {
            std::string keyA;
            ASSERT_TRUE(plain.AppendKey(a, keyA));
            for (const std::string& b : texts) {
                std::string keyB;
                ASSERT_TRUE(plain.AppendKey(b, keyB));
                ASSERT_EQ(Sign(std::string_view(keyA).compare(keyB)),
                    Sign(collator.compare(Platform::ToQString(a), Platform::ToQString(b))))
                    << "lang " << lang << ": \"" << Platform::Cp1252ToUtf8(a) << "\" vs \""
                    << Platform::Cp1252ToUtf8(b) << "\"";
            }
        }
    }
}

// The lists' order as the collator's keys give it, ties in their first order.
std::vector<std::string> OrderByCollatorKeys(const std::vector<std::string>& texts, int lang)
{
    const QCollator collator = ListCollator(lang);
    std::vector<QCollatorSortKey> keys;
    for (const std::string& text : texts)
        keys.push_back(collator.sortKey(Platform::ToQString(text)));
    // Indices are sorted instead of texts, so keys[i] still belongs to texts[i]. For "b", "A", "a"
    // the result is "A#1", "a#2", "b#0": the two equal texts keep their order.
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(),
        [&keys](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::string> sorted;
    // The index makes the order of identical texts visible, which the texts alone could not show.
    for (std::size_t index : order)
        sorted.push_back(texts[index] + "#" + std::to_string(index));
    return sorted;
}

TEST(SortItems, GivesTheCollatorKeysOrderWithAndWithoutPlainKeys)
{
    // Lists of plain texts only, and lists in which one text needs the collator (ß, a
    // C1 byte, a control): both ways must give the same order, ties kept.
    const std::vector<std::string> others { "Stra\xdf"
                                            "e",
        "\x80 5", "\x81", "a\tb", "Ma\xdf" };
    for (int lang : { 0, 1 }) {
        for (unsigned seed = 0; seed < 40; ++seed) {
            std::mt19937 random(seed);
            std::vector<std::string> texts;
            // At least one text, because front() below needs it.
            const std::size_t count = 1 + random() % 60;
            for (std::size_t i = 0; i < count; ++i)
                texts.push_back(PlainText(random));
            // Equal texts in other cases, to see ties kept in order.
            texts.push_back(texts.front());
            std::string upper = texts.front();
            // Only ASCII letters change, 'a' (97) to 'A' (65); bytes such as \xe4 stay as they
            // are.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
            texts.push_back(upper);
            // Even seeds keep the list plain. Odd seeds insert one of the five others, in turn:
            // seed 1 takes the first, seed 9 the last, seed 11 the first again.
            if (seed % 2 == 1)
                texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(random() % texts.size()),
                    others[seed / 2 % others.size()]);

            TItemList items;
            // The value name carries the original index, so that the sorted items can be written
            // in the same "text#index" form as the expected order.
            for (std::size_t i = 0; i < texts.size(); ++i)
                items.Add(std::to_string(i), texts[i]);
            Catalogue::SortItems(items, Catalogue::CollationLanguage(lang));
            std::vector<std::string> sorted;
            for (const auto& item : items)
                sorted.push_back(std::string(item->DisplayText()) + "#" + std::string(item->ValueName()));
            ASSERT_EQ(sorted, OrderByCollatorKeys(texts, lang)) << "lang " << lang << ", seed " << seed;
        }
    }
}

} // namespace
