// SPDX-License-Identifier: MIT
#include "plaincollation.h"

#include "qtext.h"
#include "textutil.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Platform {

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

TPlainCollation::TPlainCollation(const QCollator& collator)
{
    auto compare = [&collator](const QString& a, const QString& b) { return collator.compare(a, b); };

    // Printable ASCII, ordered by the collator; characters it holds equal (a letter and
    // its capital) share a rank.
    std::vector<char16_t> ascii;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        // One that the collator ignores has no primary weight: left out.
        if (compare(QString(QChar(c)), QString()) != 0)
            ascii.push_back(c);
    }
    const auto byCollator
        = [&](char16_t a, char16_t b) { return compare(QString(QChar(a)), QString(QChar(b))) < 0; };
    std::stable_sort(ascii.begin(), ascii.end(), byCollator);

    // The code page's signs that weigh as one character of their own (€, §, °): printable,
    // no letter, no decomposition, unlike every ASCII character, and not an expansion into
    // several (½ sorts as "1/2", ™ as "TM"): such a sign sorts above its neighbour below
    // followed by the highest character, and followed by that below its neighbour above.
    std::vector<std::pair<char16_t, unsigned char>> signs; // (unit, byte)
    for (unsigned byte = 0x80; byte <= 0xff; ++byte) {
        const char32_t unicode = Platform::Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (unicode > 0xffff)
            continue;
        const QChar c(static_cast<char16_t>(unicode));
        const QString text(c);
        if (!c.isPrint() || c.isLetterOrNumber() || c.isSpace()
            || text.normalized(QString::NormalizationForm_KD) != text || compare(text, QString()) == 0)
            continue;
        if (std::any_of(ascii.begin(), ascii.end(),
                [&](char16_t a) { return compare(text, QString(QChar(a))) == 0; }))
            continue;
        signs.emplace_back(c.unicode(), static_cast<unsigned char>(byte));
    }
    std::vector<char16_t> order = ascii;
    for (const auto& sign : signs)
        order.push_back(sign.first);
    std::stable_sort(order.begin(), order.end(), byCollator);
    const QString highest(QChar(ascii.back()));
    std::vector<char16_t> single;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool isSign
            = std::none_of(ascii.begin(), ascii.end(), [&](char16_t a) { return a == order[i]; });
        if (!isSign) {
            single.push_back(order[i]);
            continue;
        }
        const QString text { QChar(order[i]) };
        const bool above = i == 0 || compare(text, QString(QChar(order[i - 1])) + highest) > 0;
        const bool below = i + 1 == order.size() || compare(text + highest, QString(QChar(order[i + 1]))) < 0;
        if (above && below)
            single.push_back(order[i]);
    }
    std::uint8_t rank = kFirstRank - 1;
    for (std::size_t i = 0; i < single.size(); ++i) {
        if (i == 0 || compare(QString(QChar(single[i - 1])), QString(QChar(single[i]))) != 0)
            ++rank;
        if (single[i] < 0x80) {
            primary_[single[i]] = rank;
            continue;
        }
        for (const auto& [unit, byte] : signs)
            if (unit == single[i])
                primary_[byte] = rank;
    }

    // The accented letters of the code page: base letter and accent.
    struct TAccented {
        unsigned char Byte;
        char16_t Accent;
    };
    std::vector<TAccented> accented;
    for (unsigned byte = 0x80; byte <= 0xff; ++byte) {
        const char32_t unicode = Platform::Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (unicode > 0xffff)
            continue;
        const QString parts
            = QString(QChar(static_cast<char16_t>(unicode))).normalized(QString::NormalizationForm_D);
        if (parts.size() != 2 || !IsAsciiLetter(parts[0].unicode()) || parts[1].unicode() < 0x300
            || parts[1].unicode() > 0x36f || primary_[parts[0].unicode()] == 0)
            continue;
        // The accent must weigh more than none, else the letter is left to the collator.
        const QString base(parts[0]);
        if (compare(base, base + parts[1]) >= 0)
            continue;
        primary_[byte] = primary_[parts[0].unicode()];
        accented.push_back({ static_cast<unsigned char>(byte), parts[1].unicode() });
    }
    std::vector<char16_t> accents;
    for (const TAccented& letter : accented)
        accents.push_back(letter.Accent);
    std::sort(accents.begin(), accents.end());
    accents.erase(std::unique(accents.begin(), accents.end()), accents.end());
    const QString a = QStringLiteral("a");
    std::stable_sort(accents.begin(), accents.end(),
        [&](char16_t x, char16_t y) { return compare(a + QChar(x), a + QChar(y)) < 0; });
    std::vector<std::uint8_t> accentRank(accents.size());
    std::uint8_t secondary = kCommon;
    for (std::size_t i = 0; i < accents.size(); ++i) {
        if (i == 0 || compare(a + QChar(accents[i - 1]), a + QChar(accents[i])) != 0)
            ++secondary;
        accentRank[i] = secondary;
    }
    for (const TAccented& letter : accented) {
        const auto at = std::find(accents.begin(), accents.end(), letter.Accent) - accents.begin();
        accent_[letter.Byte] = accentRank[static_cast<std::size_t>(at)];
    }
}

bool TPlainCollation::AppendKey(std::string_view text, std::string& keys) const
{
    const std::size_t start = keys.size();
    for (char c : text) {
        const std::uint8_t rank = primary_[static_cast<unsigned char>(c)];
        if (rank == 0) {
            keys.resize(start);
            return false;
        }
        keys.push_back(static_cast<char>(rank));
    }
    keys.push_back(static_cast<char>(kSeparator));
    for (char c : text) {
        keys.push_back(static_cast<char>(kCommon));
        if (const std::uint8_t accent = accent_[static_cast<unsigned char>(c)])
            keys.push_back(static_cast<char>(accent));
    }
    return true;
}

} // namespace Platform
