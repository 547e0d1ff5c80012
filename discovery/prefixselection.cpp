// SPDX-License-Identifier: MIT
#include "prefixselection.h"

#include <algorithm>
#include <cstdlib>

namespace Discovery {

namespace fs = std::filesystem;

namespace {

// Decides which Wine prefix to use and words the outcome for the user. A folder from the command
// line wins over one from the environment, and either makes the search unnecessary; otherwise the
// number of found prefixes that hold the planner decides between using, choosing and none found.
// The text functions shorten paths below the home and count in characters, so that UTF-8 is never
// cut inside one.
fs::path Absolute(const std::string& folder)
{
    // With an error code the call reports failure instead of throwing, and the folder is then used
    // as given.
    std::error_code error;
    fs::path path = fs::absolute(folder, error);
    return (error ? fs::path(folder) : path).lexically_normal();
}

// A folder below the home as "~/...", as users read it.
std::string ShownPath(const fs::path& path, const fs::path& home)
{
    const std::string text = path.string();
    const std::string homeText = home.string();
    // The character after the home must be a slash: with home /home/a, /home/a/x becomes ~/x but
    // /home/ab stays whole.
    if (!homeText.empty() && homeText != "/" && text.rfind(homeText, 0) == 0
        && (text.size() == homeText.size() || text[homeText.size()] == '/'))
        return "~" + text.substr(homeText.size());
    return text;
}

// Characters, not bytes, of UTF-8 text.
std::size_t CharCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

// The first and last characters of text with "…" between them, maxChars in all.
std::string ShortenedInTheMiddle(const std::string& text, std::size_t maxChars)
{
    // A limit below 3 leaves no room for a character on both sides of the ellipsis, so the text
    // stays uncut.
    if (CharCount(text) <= maxChars || maxChars < 3)
        return text;
    // One character goes to the ellipsis: a limit of 10 keeps 9, 4 at the head and 5 at the tail.
    const std::size_t keep = maxChars - 1;
    const std::size_t headChars = keep / 2;
    const std::size_t tailChars = keep - headChars;
    std::size_t head = 0;
    // Stops on the first byte of the character after the head, so the head's last character keeps
    // all its bytes.
    for (std::size_t chars = 0; head < text.size(); ++head) {
        if ((static_cast<unsigned char>(text[head]) & 0xc0) != 0x80 && chars++ == headChars)
            break;
    }
    std::size_t tail = text.size();
    for (std::size_t chars = 0; tail > 0;) {
        --tail;
        if ((static_cast<unsigned char>(text[tail]) & 0xc0) != 0x80 && ++chars == tailChars)
            break;
    }
    return text.substr(0, head) + "\xe2\x80\xa6" + text.substr(tail);
}

} // namespace

TSelection SelectPrefix(const std::optional<std::string>& commandLine, const char* wineprefix,
    const THome& home, const std::function<TDiscovery()>& discover)
{
    TSelection selection;
    // An empty WINEPREFIX counts as unset, whereas a command line value counts even when empty.
    if (commandLine || (wineprefix && *wineprefix)) {
        selection.Kind = TSelectionKind::Use;
        selection.Origin = commandLine ? TOrigin::CommandLine : TOrigin::Environment;
        selection.Prefix = Absolute(commandLine ? *commandLine : std::string(wineprefix));
        selection.Searched.push_back({ TManager::Wine, selection.Prefix });
        return selection;
    }
    TDiscovery found = discover();
    selection.Origin = TOrigin::Discovered;
    selection.Searched = std::move(found.Searched);
    selection.Choices = found.WithPlanner();
    if (selection.Choices.size() == 1) {
        selection.Kind = TSelectionKind::Use;
        selection.Prefix = selection.Choices.front().Path;
        // Cleared only after the path was copied out of it; choices remain only when the user has
        // to choose.
        selection.Choices.clear();
    } else if (selection.Choices.size() > 1) {
        selection.Kind = TSelectionKind::Choose;
    } else {
        selection.Kind = TSelectionKind::NoneFound;
        selection.Prefix = home.Home / ".wine";
    }
    return selection;
}

TSelection SelectPrefix(const std::optional<std::string>& commandLine, const THome& home)
{
    return SelectPrefix(
        commandLine, std::getenv("WINEPREFIX"), home, [&home] { return DiscoverPrefixes(home); });
}

std::string SearchedPlacesText(
    const std::vector<TSearchedPlace>& places, const fs::path& home, std::size_t maxChars)
{
    std::string folders;
    for (const TSearchedPlace& place : places)
        folders += (folders.empty() ? "" : ", ") + ShownPath(place.Path, home);
    if (CharCount(folders) <= maxChars)
        return folders;
    if (places.size() == 1)
        return ShortenedInTheMiddle(folders, maxChars);
    // Several places too long to list shrink to their managers, each named once in order of first
    // appearance; this list is not measured against maxChars.
    std::string managers;
    std::vector<TManager> named;
    for (const TSearchedPlace& place : places) {
        if (std::find(named.begin(), named.end(), place.Manager) != named.end())
            continue;
        named.push_back(place.Manager);
        managers += (managers.empty() ? "" : ", ") + std::string(ManagerName(place.Manager));
    }
    return managers;
}

std::string CandidateLine(const TCandidate& candidate, const fs::path& home)
{
    // Gives, for example, "Wine — .wine — ~/.wine".
    return std::string(ManagerName(candidate.Manager)) + " \xe2\x80\x94 " + candidate.Name + " \xe2\x80\x94 "
        + ShownPath(candidate.Path, home);
}

} // namespace Discovery
