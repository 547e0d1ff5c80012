// SPDX-License-Identifier: MIT
#include "previewmisses.h"

#include <string>

#include <system_error>

namespace fs = std::filesystem;

namespace Catalogue {

namespace {

// A folder's modification time without following a link; none for anything else.
bool FolderTime(const fs::path& folder, fs::file_time_type& time)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return false;
    time = fs::last_write_time(folder, error);
    return !error;
}

} // namespace

void TPreviewMisses::SetRoots(std::vector<fs::path> roots)
{
    if (roots != roots_)
        Clear();
    roots_ = std::move(roots);
}

TPreviewMisses::TStamp TPreviewMisses::TakeStamp() const
{
    // The folders the search descends into: every folder of a tree whose name has no full
    // stop, links never followed. A missing root is noted too, so that its making counts.
    TStamp stamp;
    std::vector<fs::path> pending(roots_.rbegin(), roots_.rend());
    while (!pending.empty()) {
        fs::path folder = std::move(pending.back());
        pending.pop_back();
        fs::file_time_type time {};
        if (!FolderTime(folder, time)) {
            stamp.emplace_back(std::move(folder), fs::file_time_type::min());
            continue;
        }
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code kindError;
            if (name.find('.') == std::string::npos && it->is_directory(kindError)
                && !it->is_symlink(kindError))
                pending.push_back(it->path());
        }
        stamp.emplace_back(std::move(folder), time);
    }
    return stamp;
}

bool TPreviewMisses::StampHolds() const
{
    if (!stamped_)
        return false;
    for (const auto& [folder, time] : stamp_) {
        fs::file_time_type now {};
        if (!FolderTime(folder, now))
            now = fs::file_time_type::min();
        if (now != time)
            return false;
    }
    return true;
}

bool TPreviewMisses::KnownMiss(const void* item)
{
    if (!misses_.contains(item))
        return false;
    if (StampHolds())
        return true;
    // The trees changed: every miss noted is stale.
    Clear();
    return false;
}

void TPreviewMisses::NoteMiss(const void* item)
{
    if (!StampHolds()) {
        misses_.clear();
        stamp_ = TakeStamp();
        stamped_ = true;
    }
    misses_.insert(item);
}

void TPreviewMisses::Clear()
{
    misses_.clear();
    stamp_.clear();
    stamped_ = false;
}

std::vector<fs::path> PictureTreeRoots(const Platform::TFileSystem& fileSystem, std::string_view agencyDir)
{
    std::vector<fs::path> roots;
    for (const char* tree : { "JPG\\", "BMP\\" })
        if (const auto host = fileSystem.ToHostPath(std::string(agencyDir) + tree))
            roots.push_back(*host);
    return roots;
}

} // namespace Catalogue
