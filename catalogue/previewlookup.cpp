// SPDX-License-Identifier: MIT
#include "previewlookup.h"

#include "hostpath.h"
#include "textutil.h"
#include "treewalk.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace Catalogue {

namespace {

bool HasPictureExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = fileName.substr(dot);
    return Platform::EqualsIgnoreAsciiCase(extension, ".jpg")
        || Platform::EqualsIgnoreAsciiCase(extension, ".bmp");
}

// The threads a picture tree is walked on: four that list its folders, and the calling one,
// which mostly visits what they listed. A large tree's time goes to the kernel reading its
// folders, which a few threads do side by side.
constexpr std::size_t kPreviewWalkThreads = 5;

// Walks dir (a Windows path ending with a backslash) as FindPreviewFile does and calls
// found(index, path) for the first match of each prefix in turn; the walk ends when found
// returns Stop or the tree is done. prefixes must be lower-case.
template <typename TFound>
void WalkForPrefixes(const Platform::TFileSystem& fileSystem, std::string_view dir,
    const std::vector<std::string_view>& prefixes, TFound&& found, const std::function<void()>& progress = {})
{
    // Opened without following links below the drive's root, like the trees deletions walk.
    Platform::TWinePrefix::TFolder folder = fileSystem.OpenFolder(dir);
    if (!folder.Handle.IsOpen() || prefixes.empty())
        return;
    std::vector<bool> done(prefixes.size(), false);
    std::string path;
    Platform::WalkTree(
        std::move(folder.Handle), Platform::Utf8FromPath(folder.HostPath),
        [&](const Platform::TTreeFile& file) {
            if (progress)
                progress();
            for (std::size_t i = 0; i < prefixes.size(); ++i) {
                if (done[i] || !MatchesPreviewName(file.Name, prefixes[i]))
                    continue;
                done[i] = true;
                path.assign(dir).append(file.WindowsSubdir).append(file.Name);
                if (found(i, path) == Platform::TWalkStep::Stop)
                    return Platform::TWalkStep::Stop;
            }
            return Platform::TWalkStep::Continue;
        },
        Platform::TWalkOptions { .MaxOpenFolders = 0, .Threads = kPreviewWalkThreads });
}

// What the walks so far know of the first match of each prefix in the JPG and the BMP tree,
// and the lookups waiting for them. A lookup is decided as soon as the known matches and
// the trees walked to their end give the answer the walks one after the other would give.
class TPreviewSearch final {
public:
    TPreviewSearch(std::string_view agencyDir, std::span<const TPreviewRequest> requests)
        : jpgDir_(std::string(agencyDir) + "JPG\\")
        , bmpDir_(std::string(agencyDir) + "BMP\\")
    {
        lookups_.reserve(requests.size());
        for (const TPreviewRequest& request : requests) {
            std::vector<std::string> prefixes = PreviewPrefixes(request.Item->BlockName(), request.ServRule);
            TLookup lookup { request.Item, std::nullopt, 0 };
            if (prefixes.size() == 2)
                lookup.Rest = Add(std::move(prefixes.front()));
            lookup.Full = Add(std::move(prefixes.back()));
            lookups_.push_back(lookup);
        }
    }

    void Run(const Platform::TFileSystem& fileSystem, const std::function<void()>& progress)
    {
        SearchTree(fileSystem, jpgDir_, &TPrefix::InJpg, jpgDone_, progress);
        SearchTree(fileSystem, bmpDir_, &TPrefix::InBmp, bmpDone_, progress);
        for (const TLookup& lookup : lookups_)
            lookup.Item->SetPreviewFile(*Answer(lookup));
    }

private:
    struct TPrefix {
        std::string Text;
        std::optional<std::string> InJpg;
        std::optional<std::string> InBmp;
    };
    struct TLookup {
        TMoebelItem* Item;
        std::optional<std::size_t> Rest; // the name without "serv", searched first
        std::size_t Full;
    };

    std::size_t Add(std::string prefix)
    {
        for (std::size_t i = 0; i < prefixes_.size(); ++i) {
            if (prefixes_[i].Text == prefix)
                return i;
        }
        prefixes_.push_back(TPrefix { std::move(prefix), std::nullopt, std::nullopt });
        return prefixes_.size() - 1;
    }

    // The first match in JPG, else in BMP; nullptr while the walks have not decided it.
    const std::string* BothTrees(std::size_t index) const
    {
        static const std::string kNone;
        const TPrefix& prefix = prefixes_[index];
        if (prefix.InJpg)
            return &*prefix.InJpg;
        if (!jpgDone_)
            return nullptr;
        if (prefix.InBmp)
            return &*prefix.InBmp;
        return bmpDone_ ? &kNone : nullptr;
    }

    // The path LookupPreview settles on; nullptr while undecided. A found path is kept
    // unless the name without "serv" finds one; only an empty one is searched again.
    const std::string* Answer(const TLookup& lookup) const
    {
        const std::string* answer = &lookup.Item->PreviewFile();
        if (lookup.Rest) {
            answer = BothTrees(*lookup.Rest);
            if (!answer)
                return nullptr;
        }
        return answer->empty() ? BothTrees(lookup.Full) : answer;
    }

    bool AllDecided() const
    {
        for (const TLookup& lookup : lookups_) {
            if (!Answer(lookup))
                return false;
        }
        return true;
    }

    void SearchTree(const Platform::TFileSystem& fileSystem, const std::string& dir,
        std::optional<std::string> TPrefix::*slot, bool& done, const std::function<void()>& progress)
    {
        if (AllDecided()) {
            done = true;
            return;
        }
        // Only the prefixes the earlier tree has not answered; the BMP tree is not needed
        // for one the JPG tree holds.
        std::vector<std::string_view> wanted;
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < prefixes_.size(); ++i) {
            if (!prefixes_[i].InJpg) {
                wanted.push_back(prefixes_[i].Text);
                indices.push_back(i);
            }
        }
        WalkForPrefixes(
            fileSystem, dir, wanted,
            [&](std::size_t i, const std::string& path) {
                prefixes_[indices[i]].*slot = path;
                return AllDecided() ? Platform::TWalkStep::Stop : Platform::TWalkStep::Continue;
            },
            progress);
        done = true;
    }

    std::string jpgDir_;
    std::string bmpDir_;
    std::vector<TPrefix> prefixes_;
    std::vector<TLookup> lookups_;
    bool jpgDone_ = false;
    bool bmpDone_ = false;
};

} // namespace

std::string PreviewPrefix(std::string_view blockName)
{
    return Platform::LowerAscii(std::string("__FDlg_") + std::string(blockName));
}

std::vector<std::string> PreviewPrefixes(std::string_view blockName, bool servRule)
{
    std::vector<std::string> prefixes;
    if (servRule && Platform::StartsWith(Platform::LowerAscii(blockName), "serv"))
        prefixes.push_back(PreviewPrefix(blockName.substr(4)));
    prefixes.push_back(PreviewPrefix(blockName));
    return prefixes;
}

bool MatchesPreviewName(std::string_view fileName, std::string_view prefix)
{
    if (fileName.size() <= prefix.size() || fileName[prefix.size()] != '.')
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Platform::LowerAscii(fileName[i]) != prefix[i])
            return false;
    }
    return HasPictureExtension(fileName);
}

std::string FindPreviewFile(
    const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view prefix)
{
    std::string result;
    WalkForPrefixes(fileSystem, dir, { prefix }, [&result](std::size_t, const std::string& path) {
        result = path;
        return Platform::TWalkStep::Stop;
    });
    return result;
}

void LookupPreviews(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    std::span<const TPreviewRequest> requests, const std::function<void()>& progress)
{
    TPreviewSearch search(agencyDir, requests);
    search.Run(fileSystem, progress);
}

const std::string& LookupPreview(const Platform::TFileSystem& fileSystem, std::string_view agencyDir,
    TMoebelItem& item, bool servRule, const std::function<void()>& progress)
{
    const TPreviewRequest request { &item, servRule };
    LookupPreviews(fileSystem, agencyDir, std::span(&request, 1), progress);
    return item.PreviewFile();
}

} // namespace Catalogue
