// SPDX-License-Identifier: MIT
#include "fileerror.h"

#include "textutil.h"

namespace Platform {

namespace {

// Joins file and reason as "file: reason", the file turned from CP1252 into UTF-8 and the reason
// taken as it is.
std::string Describe(const std::string& file, const std::string& reason)
{
    std::string text = Cp1252ToUtf8(file);
    text.reserve(text.size() + 2 + reason.size());
    text.push_back(':');
    text.push_back(' ');
    text.insert(text.end(), reason.begin(), reason.end());
    return text;
}

} // namespace

// The base is built before the members, so Describe reads both strings before they are moved.
EFileError::EFileError(std::string file, std::string reason)
    : std::runtime_error(Describe(file, reason))
    , file_(std::move(file))
    , reason_(std::move(reason))
{
}

} // namespace Platform
