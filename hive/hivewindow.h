// SPDX-License-Identifier: MIT
#pragma once

// The part of a hive a lookup can see at a time.

#include "findkey.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace Hive {

// The part of a hive the lookup can see: complete lines [0, View().size()) that stand at
// the file's offset Base(). Either the whole file at once, or a reader's bytes a window at
// a time, the window moving on as the lookup has done with what lies behind it.
class TWindow final {
public:
    explicit TWindow(std::string_view file)
        : view_(file)
        , filled_(file.size())
        , total_(file.size())
        , end_(true)
    {
    }

    TWindow(THiveReader& reader, std::size_t pieceSize)
        : reader_(&reader)
        , pieceSize_(std::max<std::size_t>(pieceSize, 1))
    {
        // What the window holds while lines and sections stay short: a piece and the
        // part of the one before that it keeps.
        buffer_.reserve(2 * pieceSize_);
    }

    std::string_view View() const { return view_; }
    std::size_t Base() const { return base_; }
    // Nothing of the file lies beyond View().
    bool AtEnd() const { return end_ && view_.size() == filled_; }
    // Whether the bytes looked at for a NUL so far hold one. More() looks at every byte
    // shown before it shows more or tells the end, so once it returned false this is
    // about the whole file.
    bool SawNul() const { return sawNul_; }
    std::size_t Total() const { return total_; }
    // The bytes of View() before Checked() have been looked at for a NUL.
    std::size_t Checked() const { return checked_; }
    void CheckTo(std::size_t end)
    {
        if (end > checked_ && std::memchr(view_.data() + checked_, '\0', end - checked_))
            sawNul_ = true;
        checked_ = std::max(checked_, end);
    }
    // The bytes before end hold no NUL: the caller looked at those from Checked() on.
    void NoNulBefore(std::size_t end) { checked_ = std::max(checked_, end); }

    // Shows more of the file: may drop the bytes before keep (an offset into View()) and
    // reads on until at least one more complete line shows. False when the file has
    // nothing more.
    bool More(std::size_t keep)
    {
        CheckTo(view_.size());
        if (!reader_ || end_)
            return false;
        // Bytes go only when at least half the window goes, and a window kept (nearly)
        // whole doubles: moving and reading again what stays costs no more than reading
        // the file, however long its lines or sections run.
        const bool drop = keep > 0 && keep * 2 >= filled_;
        if (drop) {
            std::memmove(buffer_.data(), buffer_.data() + keep, filled_ - keep);
            filled_ -= keep;
            base_ += keep;
            checked_ -= keep;
        }
        const std::size_t shown = view_.size() - (drop ? keep : 0);
        const std::size_t want = drop ? pieceSize_ : std::max(pieceSize_, filled_);
        std::size_t usable = shown;
        while (usable == shown && !end_) {
            if (buffer_.size() - filled_ < want)
                buffer_.resize(filled_ + want);
            const std::size_t got = reader_->Read(buffer_.data() + filled_, want);
            if (got == 0) {
                end_ = true;
                usable = filled_;
                break;
            }
            const char* fresh = buffer_.data() + filled_;
            filled_ += got;
            total_ += got;
            if (const std::size_t nl = std::string_view(fresh, got).rfind('\n'); nl != std::string_view::npos)
                usable = static_cast<std::size_t>(fresh - buffer_.data()) + nl + 1;
        }
        view_ = std::string_view(buffer_.data(), usable);
        return usable > shown;
    }

private:
    THiveReader* reader_ = nullptr;
    std::size_t pieceSize_ = 0;
    std::string buffer_;
    std::string_view view_;
    bool sawNul_ = false;
    std::size_t filled_ = 0; // bytes read into the window, a partial last line included
    std::size_t total_ = 0; // bytes read from the file
    bool end_ = false; // the reader has nothing more
    std::size_t base_ = 0;
    std::size_t checked_ = 0;
};

} // namespace Hive
