// SPDX-License-Identifier: MIT
#include "itemresolver.h"

#include "qtext.h"
#include "textutil.h"

#include <QString>

#include <functional>

namespace Cli {

namespace {

std::vector<TListedItem> Matching(
    const std::vector<TListedItem>& items, const std::function<bool(std::string_view)>& matches)
{
    std::vector<TListedItem> found;
    for (const TListedItem& listed : items)
        if (matches(listed.Item->ValueName) || matches(listed.Item->DisplayText))
            found.push_back(listed);
    return found;
}

} // namespace

TResolvedItem ResolveItem(const std::vector<TListedItem>& items, std::string_view text)
{
    TResolvedItem result;
    const std::function<bool(std::string_view)> steps[] = {
        [text](std::string_view name) { return name == text; },
        [text](std::string_view name) { return Platform::EqualsIgnoreAsciiCase(name, text); },
    };
    for (const auto& step : steps) {
        std::vector<TListedItem> found = Matching(items, step);
        if (found.size() == 1) {
            result.Result = TResolution::Found;
            result.Item = found.front();
            return result;
        }
        if (found.size() > 1) {
            result.Result = TResolution::Ambiguous;
            result.Candidates = std::move(found);
            return result;
        }
    }
    // Suggestions may be looser than the match: any case, umlauts included.
    const QString folded = Platform::ToQString(text).toCaseFolded();
    result.Candidates = Matching(items, [&folded](std::string_view name) {
        return !folded.isEmpty() && Platform::ToQString(name).toCaseFolded().contains(folded);
    });
    return result;
}

} // namespace Cli
