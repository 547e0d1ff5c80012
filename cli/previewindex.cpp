// SPDX-License-Identifier: MIT
#include "previewindex.h"

#include "previewlookup.h"

#include "hostpath.h"
#include "textutil.h"
#include "treewalk.h"

#include <algorithm>
#include <stdexcept>

namespace Cli {

namespace {

// Names that do not begin with this, in any ASCII case, are dropped before a prefix is looked up.
constexpr std::string_view kPreviewStart = "__fdlg_";

// One walk of the tree serves all items. dir must end in a backslash, because the subfolder and
// file name are appended directly. A file is entered under each wanted prefix it matches.
void IndexTree(const Platform::TFileSystem& fileSystem, const std::string& dir,
    const TPreviewPrefixes& wanted, std::unordered_map<std::string, std::vector<std::string>>& index)
{
    // Opened without following links below the drive's root, as the window's preview search
    // and the deletion open it: a tree root that is a link is no tree of the planner's.
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(dir);
    // A tree that cannot be opened counts as one without previews.
    if (!folder.Handle.IsOpen())
        return;
    // Only the Handle member is moved from, so HostPath can still be read in the same call,
    // whichever argument is evaluated first.
    Platform::WalkTree(std::move(folder.Handle), Platform::Utf8FromPath(folder.HostPath),
        [&](const Platform::TTreeFile& file) {
            wanted.ForEachMatch(file.Name, [&](const std::string& prefix) {
                index[prefix].push_back(dir + std::string(file.WindowsSubdir) + std::string(file.Name));
            });
            return Platform::TWalkStep::Continue;
        });
}

} // namespace

TPreviewIndex::TPreviewIndex(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    const std::vector<TListedItem>& items)
{
    // Without the agency folder the paths below would shrink to a bare "JPG\" and "BMP\".
    if (agencyDir.empty())
        return;
    const TPreviewPrefixes wanted(items);
    IndexTree(fileSystem, std::string(agencyDir) + "JPG\\", wanted, jpg_);
    IndexTree(fileSystem, std::string(agencyDir) + "BMP\\", wanted, bmp_);
}

// JPG files come before BMP files, each in the order the walk met them. The prefix must be spelled
// as PrefixesOf gives it, since the lookup is exact; an unknown one gives an empty list.
std::vector<std::string> TPreviewIndex::FilesFor(std::string_view prefix) const
{
    std::vector<std::string> files;
    for (const auto* index : { &jpg_, &bmp_ }) {
        const auto found = index->find(std::string(prefix));
        if (found != index->end())
            files.insert(files.end(), found->second.begin(), found->second.end());
    }
    return files;
}

std::vector<std::string> TPreviewIndex::PrefixesOf(const TListedItem& item)
{
    // As the window searches: the furniture tab with the "serv" rule.
    return Catalogue::PreviewPrefixes(item.Item->BlockName(), item.Kind == TKind::Furniture);
}

// The order of the prefixes counts before the file type: a BMP for the first prefix wins over a
// JPG for the second. Empty when no prefix has a file.
std::string TPreviewIndex::PreviewOf(const TListedItem& item) const
{
    for (const std::string& prefix : PrefixesOf(item)) {
        const std::vector<std::string> files = FilesFor(prefix);
        if (!files.empty())
            return files.front();
    }
    return {};
}

// All prefixes lie end to end in texts_, and prefixes_ holds their offsets and lengths. "__fdlg_a"
// and "__fdlg_bc" become (0, 8) and (8, 9), with lengths_[8] and lengths_[9] set.
TPreviewPrefixes::TPreviewPrefixes(const std::vector<TListedItem>& items)
{
    // Their room first, so that neither table is copied as it grows.
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const TListedItem& item : items)
        for (const std::string& prefix : TPreviewIndex::PrefixesOf(item)) {
            ++count;
            bytes += prefix.size();
        }
    // Offsets and lengths are stored in 32 bits; this bound on the total makes the casts below
    // lossless.
    if (bytes > UINT32_MAX)
        throw std::length_error("too many preview names");
    prefixes_.reserve(count);
    texts_.reserve(bytes);
    for (const TListedItem& item : items) {
        for (const std::string& prefix : TPreviewIndex::PrefixesOf(item)) {
            // lengths_ is indexed by the length itself, so a prefix of 8 characters needs 9
            // entries.
            if (lengths_.size() <= prefix.size())
                lengths_.resize(prefix.size() + 1, false);
            lengths_[prefix.size()] = true;
            prefixes_.emplace_back(
                static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(prefix.size()));
            texts_ += prefix;
        }
    }
    const auto text = [this](const std::pair<std::uint32_t, std::uint32_t>& at) {
        return std::string_view(texts_).substr(at.first, at.second);
    };
    // Sorting brings equal prefixes together for std::unique and gives Contains the order its
    // binary search needs. Dropped duplicates leave their text in texts_, so the other offsets
    // stay valid.
    std::sort(
        prefixes_.begin(), prefixes_.end(), [&](const auto& a, const auto& b) { return text(a) < text(b); });
    prefixes_.erase(std::unique(prefixes_.begin(), prefixes_.end(),
                        [&](const auto& a, const auto& b) { return text(a) == text(b); }),
        prefixes_.end());
    prefixes_.shrink_to_fit();
}

bool TPreviewPrefixes::Contains(std::string_view prefix) const
{
    const auto at = std::lower_bound(
        prefixes_.begin(), prefixes_.end(), prefix, [this](const auto& a, std::string_view b) {
            return std::string_view(texts_).substr(a.first, a.second) < b;
        });
    return at != prefixes_.end() && std::string_view(texts_).substr(at->first, at->second) == prefix;
}

// Each dot may end a prefix: "__FDLG_A.B.jpg" is tried as "__fdlg_a" (dot at 8) and "__fdlg_a.b"
// (dot at 10). The string passed to visit is reused, so a visitor that keeps it must copy it.
void TPreviewPrefixes::ForEachMatch(
    std::string_view fileName, const std::function<void(const std::string&)>& visit) const
{
    if (fileName.size() < kPreviewStart.size()
        || !Platform::EqualsIgnoreAsciiCase(fileName.substr(0, kPreviewStart.size()), kPreviewStart))
        return;
    std::string prefix;
    for (std::size_t dot = fileName.find('.'); dot != std::string_view::npos;
         dot = fileName.find('.', dot + 1)) {
        // Dots only move to the right, so past the longest prefix no later one can fit. With no
        // prefixes at all this ends the loop at once.
        if (dot >= lengths_.size())
            break;
        // Skips the lower-case copy and the search when no prefix has this length.
        if (!lengths_[dot])
            continue;
        prefix = Platform::LowerAscii(fileName.substr(0, dot));
        if (Contains(prefix) && Catalogue::MatchesPreviewName(fileName, prefix))
            visit(prefix);
    }
}

bool TPreviewPrefixes::Matches(std::string_view fileName) const
{
    bool found = false;
    ForEachMatch(fileName, [&found](const std::string&) { found = true; });
    return found;
}

} // namespace Cli
