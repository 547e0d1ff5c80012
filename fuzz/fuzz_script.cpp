// Arbitrary bytes as a script file: the first line is the item's block name, the rest
// the file. Runs the removal and the parser and checks what must hold for any input.

#include "fileops.h"
#include "scriptparser.h"
#include "scriptscan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckNames(const std::vector<std::string>& names, std::size_t limit)
{
    for (const auto& name : names)
        Check(name.size() <= limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = text.find('\n');
    const std::string blockName(text.substr(0, std::min<std::size_t>(lineEnd, 64)));
    const std::vector<std::string> original = Platform::SplitLines(
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1));
    const auto count = static_cast<std::int32_t>(original.size());

    // The parser on every header and on a few other lines.
    for (std::int32_t i = 0; i < count; ++i) {
        if (!Removal::IsBlockHeader(original[i]) && i % 17 != 0)
            continue;
        Removal::TScriptBlock block;
        const std::int32_t end = Removal::ParseBlock(original, i, block);
        Check(end > i && end <= count);
        Check(block.HeaderName.size() <= Removal::kMaxNameLength);
        CheckNames(block.SurfaceNames, Removal::kMaxNameLength);
        CheckNames(block.BmpNames, Removal::kMaxNameLength);
        CheckNames(block.JpegNames, Removal::kMaxNameLength);
    }

    std::vector<std::string> lines = original;
    Removal::TAssetLists lists;
    Removal::TRemainingNames remaining;
    const std::int32_t header = Removal::FindItemHeader(lines, blockName);
    const Removal::TRemoveResult removal = Removal::RemoveBlock(blockName, lines, lists, header, &remaining);
    const bool deleteScriptFile = removal.DeleteScriptFile;
    const bool linesChanged = removal.LinesChanged;

    Check(!(deleteScriptFile && linesChanged));
    Check(lines.size() <= original.size());
    Check(linesChanged || lines.size() == original.size());
    Check(!deleteScriptFile || header >= 0);
    CheckNames(lists.Surfaces, Removal::kMaxNameLength);
    CheckNames(lists.Jpegs, Removal::kMaxNameLength);
    CheckNames(lists.Bmps, Removal::kMaxNameLength);
    CheckNames(lists.Previews, 7 + Removal::kMaxNameLength - 4);
    // What stays differs from the original only by TABs turned into blanks.
    if (!linesChanged)
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string expected = original[i];
            if (lines[i] != expected) {
                std::replace(expected.begin(), expected.end(), '\t', ' ');
                Check(lines[i] == expected);
            }
        }

    // The blank removal on short texts against a plain erase.
    if (size < 512) {
        std::string erased(text);
        std::erase(erased, ' ');
        Check(Removal::ReplaceAll(" ", "", text) == erased);
    }
    return 0;
}
