// SPDX-License-Identifier: MIT
#pragma once

#include "findkey.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace Hive {

// Hands a file over at most a few bytes at a time, as a file being read.
class TPieceReader final : public THiveReader {
public:
    TPieceReader(std::string_view file, std::size_t most)
        : file_(file)
        , most_(most)
    {
    }

    std::size_t Read(char* data, std::size_t size) override
    {
        const std::size_t n = std::min({ size, most_, file_.size() - at_ });
        std::copy_n(file_.data() + at_, n, data);
        at_ += n;
        return n;
    }

private:
    std::string_view file_;
    std::size_t most_;
    std::size_t at_ = 0;
};

} // namespace Hive
