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
        if (matches(listed.Item->ValueName()) || matches(listed.Item->DisplayText()))
            found.push_back(listed);
    return found;
}

// The letters of the code page in one case, as Unicode's simple case folding gives them
// (ß and the signs stay as they are).
std::string FoldCase(std::string_view cp1252)
{
    std::string folded(cp1252);
    for (char& c : folded) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xc0 && byte <= 0xde && byte != 0xd7))
            c = static_cast<char>(byte + 0x20);
        else if (byte == 0x8a || byte == 0x8c || byte == 0x8e)
            c = static_cast<char>(byte + 0x10);
        else if (byte == 0x9f)
            c = static_cast<char>(0xff);
    }
    return folded;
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
    const std::string folded = FoldCase(text);
    result.Candidates = Matching(items, [&folded](std::string_view name) {
        return !folded.empty() && FoldCase(name).find(folded) != std::string::npos;
    });
    return result;
}

} // namespace Cli
