// SPDX-License-Identifier: MIT
#include "folderhandle.h"

#include <utility>

namespace Platform {

// Close() and Adopt() are the back end's: how a folder and its listing are closed, which
// value names none.
TFolderHandle::~TFolderHandle()
{
    Close();
}

TFolderHandle::TFolderHandle(TFolderHandle&& other) noexcept
    : native_(std::exchange(other.native_, kClosed))
    , path_(std::move(other.path_))
    , listing_(std::exchange(other.listing_, nullptr))
{
}

TFolderHandle& TFolderHandle::operator=(TFolderHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        native_ = std::exchange(other.native_, kClosed);
        path_ = std::move(other.path_);
        listing_ = std::exchange(other.listing_, nullptr);
    }
    return *this;
}

} // namespace Platform
