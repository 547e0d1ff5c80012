// SPDX-License-Identifier: MIT
#include "direnum.h"

#include "posixio.h"
#include "textutil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace Platform {

namespace {

// Iterative wildcard match with one backtrack point: linear in practice, no recursion.
bool MatchFrom(std::string_view name, std::string_view mask)
{
    std::size_t n = 0, m = 0;
    // The last '*' seen and the place in the name where the text after it is being tried; npos
    // means no '*' yet.
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++n, ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last '*' take one more character and tries again. For "aab" and "*ab", the
            // first 'a' matches but the second is not 'b', so the name goes on from index 1 and
            // "ab" fits.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "abc*" accepts "abc".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool MatchesEverything(std::string_view mask)
{
    // "*.*" also takes names without a dot, which MatchFrom would refuse.
    return mask == "*" || mask == "*.*";
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    if (MatchesEverything(mask))
        return true;
    return MatchFrom(name, mask);
}

TDirEnumeration::TDirEnumeration(const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : TDirEnumeration(TUniqueFd(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), hostDir,
        std::move(mask), readAttributes)
{
}

TDirEnumeration::TDirEnumeration(
    TUniqueFd dir, const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : error_(dir.IsOpen() ? 0 : errno)
    , hostDir_(hostDir)
    , mask_(std::move(mask))
    , matchAll_(MatchesEverything(mask_))
    , readAttributes_(readAttributes)
{
    // A directory that arrives closed has already left its errno in error_, so the caller must
    // make no other call between its failed open and this constructor.
    dir_ = TUniqueDir(std::move(dir));
    // Only a failure at this step is recorded here; an earlier errno is kept.
    if (!dir_.IsOpen() && error_ == 0)
        error_ = errno;
}

bool TDirEnumeration::Next(TSearchRec& rec)
{
    while (const dirent* entry = dir_.Next()) {
        const char* diskName = entry->d_name;
        bool exact = true;
        // The mask is compared with the converted name, while DiskName and HostPath keep the bytes
        // on disk.
        std::string name = Utf8ToCp1252(diskName, &exact);
        if (!matchAll_ && !MatchesMask(name, mask_))
            continue;

        rec.Name = std::move(name);
        rec.NameExact = exact;
        rec.DiskName = diskName;
        rec.HostPath = hostDir_ / diskName;
        rec.Hidden = diskName[0] == '.';
        rec.ReadOnly = false;

        unsigned char type = entry->d_type;
        mode_t mode = 0;
        // Some file systems give no entry type, so it is then read from the inode. If that fails,
        // the type stays as it was and ReadOnly stays false.
        if (type == DT_UNKNOWN || readAttributes_) {
            struct stat st { };
            // Links are not followed: a link to a folder has Link set and Directory clear.
            if (::fstatat(dir_.Fd(), diskName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                mode = st.st_mode;
                type = S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : DT_REG;
                rec.ReadOnly = IsReadOnlyMode(mode);
            }
        }
        rec.Link = type == DT_LNK;
        rec.Directory = type == DT_DIR;
        return true;
    }
    return false;
}

bool IsDirectoryOrLinkToOne(const TSearchRec& rec)
{
    if (rec.Directory)
        return true;
    std::error_code ec;
    // This check follows the link; a dangling one gives false, not an exception.
    return rec.Link && std::filesystem::is_directory(rec.HostPath, ec);
}

} // namespace Platform
