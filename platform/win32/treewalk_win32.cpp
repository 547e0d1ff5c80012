// SPDX-License-Identifier: MIT
// The walk on Windows: every folder on the way is held open (a directory handle that
// keeps it from being renamed or removed meanwhile) and listed with FindFirstFileExW.
// A subfolder is opened without following a reparse point and only when it is a real
// folder, so a junction or symbolic link is reported as a file and never descended
// into. Handles are not the scarce resource descriptors are on Linux: a path at most
// 32,767 characters long holds far fewer folders than a process may keep open.
#include "treewalk.h"

#include "fileerror.h"
#include "hostpath.h"
#include "textutil.h"
#include "win32io.h"

#include <vector>

namespace Platform {

using namespace Win32;

namespace {

struct TFrame {
    TFolderHandle Dir;
    std::size_t HostLength = 0;
    std::size_t WindowsLength = 0;
};

class TWalker final {
public:
    TWalker(std::string hostRoot, const TTreeVisitor& visit)
        : hostDir_(std::move(hostRoot))
        , visit_(visit)
    {
        while (hostDir_.size() > 3 && (hostDir_.back() == '\\' || hostDir_.back() == '/'))
            hostDir_.pop_back();
    }

    bool Walk(TFolderHandle root)
    {
        if (!root.IsOpen() || !StartListing(root))
            return false;
        TFrame& top = frames_.emplace_back();
        top.Dir = std::move(root);
        top.HostLength = hostDir_.size();

        TFound found;
        while (!frames_.empty()) {
            if (!NextFound(frames_.back().Dir, found)) {
                frames_.pop_back();
                continue;
            }
            if (Handle(found) == TWalkStep::Stop)
                return true;
        }
        return false;
    }

private:
    TWalkStep Handle(const TFound& found)
    {
        const std::wstring_view wide = found.Name;
        DWORD attributes = found.Attributes;
        TFrame& frame = frames_.back();
        if (AttributeSourceInstalled())
            attributes = ReportedAttributes(
                LongPath(PathFromUtf8(hostDir_.substr(0, frame.HostLength)) / std::wstring(wide)),
                attributes);
        bool exact = true;
        name_ = Utf16ToCp1252(
            std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()), &exact);
        diskName_ = Utf8FromWide(wide);

        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (wide.find(L'.') == std::wstring_view::npos)
                Push();
            return TWalkStep::Continue;
        }
        const TTreeFile file { name_, exact, diskName_,
            std::string_view(hostDir_).substr(0, frame.HostLength),
            std::string_view(windowsSubdir_).substr(0, frame.WindowsLength), &frame.Dir };
        return visit_(file);
    }

    // Opens the subfolder just met and puts it on the stack; one that cannot be opened
    // (gone, a reparse point by now, no permission) is passed over.
    void Push()
    {
        const TFrame& parent = frames_.back();
        TFolderHandle below = parent.Dir.OpenBelow(diskName_);
        if (!below.IsOpen() || !StartListing(below))
            return;
        hostDir_.resize(parent.HostLength);
        windowsSubdir_.resize(parent.WindowsLength);
        if (hostDir_.empty() || hostDir_.back() != '\\')
            hostDir_.push_back('\\');
        hostDir_.append(diskName_);
        windowsSubdir_.append(name_).append("\\");
        TFrame frame;
        frame.Dir = std::move(below);
        frame.HostLength = hostDir_.size();
        frame.WindowsLength = windowsSubdir_.size();
        frames_.push_back(std::move(frame));
    }

    std::string hostDir_;
    const TTreeVisitor& visit_;
    std::vector<TFrame> frames_;
    std::string windowsSubdir_;
    std::string name_;
    std::string diskName_;
};

} // namespace

bool WalkTree(TFolderHandle root, std::string hostRoot, const TTreeVisitor& visit, TWalkOptions)
{
    TWalker walker(std::move(hostRoot), visit);
    return walker.Walk(std::move(root));
}

} // namespace Platform
