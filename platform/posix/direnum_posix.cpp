// SPDX-License-Identifier: MIT
#include "direnum.h"

#include "posixio.h"
#include "textutil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace Platform {

TDirEnumeration::TDirEnumeration(const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : TDirEnumeration(TFolderHandle::Open(hostDir), hostDir, std::move(mask), readAttributes)
{
}

// errno is read here for a handle that did not open, so nothing that may change it should run
// between the failed open and this constructor.
TDirEnumeration::TDirEnumeration(
    TFolderHandle dir, const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : error_(dir.IsOpen() ? 0 : errno)
    , hostDir_(hostDir)
    , mask_(std::move(mask))
    , matchAll_(MatchesEverything(mask_))
    , readAttributes_(readAttributes)
{
    dir_ = std::move(dir);
    // A failed open keeps its own error; errno is taken again only when the folder opened but its
    // stream could not be had.
    if (!StreamOf(dir_) && error_ == 0)
        error_ = errno;
}

bool TDirEnumeration::Next(TSearchRec& rec)
{
    while (const dirent* entry = NextEntry(static_cast<DIR*>(dir_.Listing()))) {
        const char* diskName = entry->d_name;
        bool exact = true;
        std::string name = Utf8ToCp1252(diskName, &exact);
        // The mask is tested against the converted name, while DiskName and HostPath keep the
        // bytes of the disk, which later file calls need.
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
        // The extra system call is made only when the listing gave no type or the caller wants
        // attributes. If it fails, the entry is still returned, with ReadOnly false and the type
        // the listing gave.
        if (type == DT_UNKNOWN || readAttributes_) {
            struct stat st { };
            if (::fstatat(FdOf(dir_), diskName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                mode = st.st_mode;
                // A link is reported as a link even when it leads to a folder, since the query
                // does not follow it. Whatever is neither folder nor link counts as a file here.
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

} // namespace Platform
