// SPDX-License-Identifier: MIT
#include "direnum.h"

#include "textutil.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace Platform {

namespace {

// Iterative wildcard match with one backtrack point: linear in practice, no recursion.
bool MatchFrom(std::string_view name, std::string_view mask)
{
    // On a mismatch after a '*', the star takes one more character and matching resumes behind it.
    // For "abab" against "*ab", the first "ab" uses up the mask too early, so the star grows to
    // cover it and the second "ab" matches.
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++n, ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run, so "a*" accepts "a".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesEverything(std::string_view mask)
{
    return mask == "*" || mask == "*.*";
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Without this shortcut "*.*" would demand a dot and miss a name such as "README".
    if (MatchesEverything(mask))
        return true;
    return MatchFrom(name, mask);
}

bool IsDirectoryOrLinkToOne(const TSearchRec& rec)
{
    if (rec.Directory)
        return true;
    std::error_code ec;
    // With the error code, a link whose target is missing gives false instead of throwing.
    return rec.Link && std::filesystem::is_directory(rec.HostPath, ec);
}

} // namespace Platform
