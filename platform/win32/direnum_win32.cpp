// SPDX-License-Identifier: MIT
#include "direnum.h"

#include "textutil.h"
#include "win32io.h"

#include <cerrno>
#include <utility>

namespace Platform {

using namespace Win32;

// A folder that cannot be opened arrives in the other constructor as a closed handle and is
// recorded there as ENOENT.
TDirEnumeration::TDirEnumeration(const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : TDirEnumeration(TFolderHandle::Open(hostDir), hostDir, std::move(mask), readAttributes)
{
}

TDirEnumeration::TDirEnumeration(
    TFolderHandle dir, const std::filesystem::path& hostDir, std::string mask, bool readAttributes)
    : error_(dir.IsOpen() ? 0 : ENOENT)
    , hostDir_(hostDir)
    , mask_(std::move(mask))
    , matchAll_(MatchesEverything(mask_))
    , readAttributes_(readAttributes)
{
    // Moved only here in the body, because the initializer of error_ still asks dir whether it is
    // open.
    dir_ = std::move(dir);
    // The listing starts here, so IsOpen tells whether the folder can be listed.
    if (dir_.IsOpen() && !StartListing(dir_))
        error_ = ErrnoFromWin32(::GetLastError());
}

bool TDirEnumeration::Next(TSearchRec& rec)
{
    TFound found;
    // The mask is matched against the CP1252 name, while HostPath and DiskName come from the wide
    // name, so an entry whose name does not convert exactly can still be reached on disk.
    while (NextFound(dir_, found)) {
        const std::wstring_view wide = found.Name;
        bool exact = true;
        std::string name = Utf16ToCp1252(
            std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()), &exact);
        if (!matchAll_ && !MatchesMask(name, mask_))
            continue;
        // The listing's own attributes serve unless an attribute source is installed, which may
        // replace them for this path.
        DWORD attributes = found.Attributes;
        rec.HostPath = hostDir_ / std::wstring(wide);
        if (AttributeSourceInstalled())
            attributes = ReportedAttributes(LongPath(rec.HostPath), attributes);
        rec.Name = std::move(name);
        rec.NameExact = exact;
        rec.DiskName = Utf8FromWide(wide);
        rec.Hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        rec.Link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A junction carries both the reparse point and the directory bit. It is reported as a
        // link only, so a caller going by Directory does not descend into it.
        rec.Directory = !rec.Link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        rec.ReadOnly = readAttributes_ && !rec.Link && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        return true;
    }
    return false;
}

} // namespace Platform
