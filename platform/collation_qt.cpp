// SPDX-License-Identifier: MIT
// Caption order on Linux: Qt's collator for the language's locale, case ignored, numbers
// compared as text. Sorting goes through plain keys where every text has one (the common
// case, and much faster than the collator's own keys) and through the collator's keys
// otherwise; both give the same order.
#include "collation.h"

#include "plaincollation.h"
#include "qtext.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <string>
#include <utility>

namespace Platform {

namespace {

QLocale LocaleOf(TCollationLanguage language)
{
    return language == TCollationLanguage::German ? QLocale(QLocale::German, QLocale::Germany)
                                                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The plain keys' tables of a language, read off its collator once per process.
const TPlainCollation& PlainCollationOf(TCollationLanguage language, const QCollator& collator)
{
    static std::mutex guard;
    static std::vector<std::pair<TCollationLanguage, std::unique_ptr<TPlainCollation>>> tables;
    const std::lock_guard<std::mutex> lock(guard);
    for (const auto& [tableLanguage, table] : tables) {
        if (tableLanguage == language)
            return *table;
    }
    tables.emplace_back(language, std::make_unique<TPlainCollation>(collator));
    return *tables.back().second;
}

template <typename TKey> std::vector<std::uint32_t> StableOrderOfKeys(const std::vector<TKey>& keys)
{
    std::vector<std::uint32_t> order = Indices(keys.size());
    std::stable_sort(order.begin(), order.end(),
        [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

} // namespace

struct TCaptionCollator::TImpl {
    explicit TImpl(TCollationLanguage language)
        : Collator(LocaleOf(language))
    {
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        Collator.setNumericMode(false);
        Plain = &PlainCollationOf(language, Collator);
    }
    QCollator Collator;
    const TPlainCollation* Plain = nullptr;
};

TCaptionCollator::TCaptionCollator(TCollationLanguage language)
    : impl_(std::make_unique<TImpl>(language))
{
}

TCaptionCollator::~TCaptionCollator() = default;

int TCaptionCollator::Compare(std::string_view a, std::string_view b) const
{
    const int result = impl_->Collator.compare(ToQString(a), ToQString(b));
    return (result > 0) - (result < 0);
}

std::vector<std::uint32_t> TCaptionCollator::StableOrder(std::size_t count, const TTextAt& textAt) const
{
    {
        // Room for the longest keys at once (a text's key takes at most three bytes a
        // character and one more): what is not written is never touched, and the keys are
        // not copied as they grow.
        std::size_t room = 0;
        for (std::size_t i = 0; i < count; ++i)
            room += 3 * textAt(i).size() + 1;
        std::string bytes;
        bytes.reserve(room);
        std::vector<std::size_t> ends;
        ends.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!impl_->Plain->AppendKey(textAt(i), bytes))
                break;
            ends.push_back(bytes.size());
        }
        if (ends.size() == count) {
            const auto key = [&](std::size_t i) {
                const std::size_t start = i == 0 ? 0 : ends[i - 1];
                return std::string_view(bytes.data() + start, ends[i] - start);
            };
            std::vector<std::uint32_t> order = Indices(count);
            std::stable_sort(order.begin(), order.end(),
                [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
            return order;
        }
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back(impl_->Collator.sortKey(ToQString(textAt(i))));
    return StableOrderOfKeys(keys);
}

} // namespace Platform
