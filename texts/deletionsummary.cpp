// SPDX-License-Identifier: MIT
#include "deletionsummary.h"

#include "texts.h"

#include <vector>

namespace Texts {

namespace {

// Builds one sentence from the counts: each count above 0 becomes a number with its noun, the
// deleted parts are joined into a list, and the list is put into a verb pattern. The wording comes
// from the text tables at the current language, so the result follows the last
// SetInterfaceLanguage.
std::string Counted(int count, const TTextTable& one, const TTextTable& many)
{
    return std::to_string(count) + " " + Txt(count == 1 ? one : many);
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // With three parts, i = 1 adds ", " and i = 2, the last, adds the "and" text, which brings
        // its own spaces.
        if (i > 0)
            text += i + 1 == parts.size() ? Txt(TxtSummaryAnd) : std::string(", ");
        text += parts[i];
    }
    return text;
}

std::string Filled(const TTextTable& pattern, const std::string& value)
{
    std::string text = Txt(pattern);
    const std::size_t at = text.find("%s");
    // Only the first "%s" is replaced; a pattern without one comes back unchanged.
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

} // namespace

std::string DeletionSummary(const TDeletionCounts& counts)
{
    std::vector<std::string> sentences;
    if (counts.ScriptsChanged > 0)
        sentences.push_back(Filled(counts.ScriptsChanged == 1 ? TxtSummaryChangedOne : TxtSummaryChangedMany,
            Counted(counts.ScriptsChanged, TxtUniFile, TxtUniFiles)));
    std::vector<std::string> deleted;
    if (counts.ScriptsDeleted > 0)
        deleted.push_back(Counted(counts.ScriptsDeleted, TxtUniFile, TxtUniFiles));
    if (counts.Textures > 0)
        deleted.push_back(Counted(counts.Textures, TxtTexture, TxtTextures));
    if (counts.Previews > 0)
        deleted.push_back(Counted(counts.Previews, TxtPreviewImage, TxtPreviewImages));
    if (counts.Surfaces > 0)
        deleted.push_back(Counted(counts.Surfaces, TxtSurfaceFile, TxtSurfaceFiles));
    // Four textures alone are one part but still need the plural verb, so the total must be 1 as
    // well as the number of parts.
    if (!deleted.empty()) {
        // The verb agrees with what goes: one thing, or several.
        const bool one = deleted.size() == 1
            && counts.ScriptsDeleted + counts.Textures + counts.Previews + counts.Surfaces == 1;
        sentences.push_back(Filled(one ? TxtSummaryDeletedOne : TxtSummaryDeletedMany, Listed(deleted)));
    }
    // This text is a whole sentence with its own full stop, so it skips the steps below.
    if (sentences.empty())
        return Txt(TxtSummaryNothing);
    std::string text = sentences.front();
    for (std::size_t i = 1; i < sentences.size(); ++i)
        text += "; " + sentences[i];
    // Raises "geändert" to "Geändert" at the start only; an English sentence starts with a digit
    // and stays as it is.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text + ".";
}

} // namespace Texts
