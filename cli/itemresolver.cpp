// SPDX-License-Identifier: MIT
#include "itemresolver.h"

#include "textutil.h"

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
    const std::string lowerText = Platform::LowerAscii(text);
    result.Candidates = Matching(items, [&lowerText](std::string_view name) {
        return !lowerText.empty() && Platform::Contains(Platform::LowerAscii(name), lowerText);
    });
    return result;
}

} // namespace Cli
