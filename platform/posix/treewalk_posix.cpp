// SPDX-License-Identifier: MIT
#include "treewalk.h"

#include "fileerror.h"
#include "posixio.h"
#include "textutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace Platform {

namespace {

bool IsAscii(const char* name)
{
    for (; *name; ++name)
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    return true;
}

bool OutOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE;
}

// Opens a subfolder below an open one without following a link, so an entry swapped for
// a link meanwhile cannot lead the walk out of its tree either.
int OpenBelow(int parentFd, const char* name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::size_t DefaultMaxOpen()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxWalkFolders;
    return std::min<std::size_t>(kMaxWalkFolders, static_cast<std::size_t>(limit.rlim_cur / 4));
}

// An entry as the walk handles it: the name points into the folder's entry buffer or into the
// frame's Pending list, both unchanged until the next entry of that frame is taken.
struct TEntryView {
    const char* DiskName = nullptr;
    unsigned char Type = DT_UNKNOWN;
};

struct TEntry {
    std::string DiskName;
    unsigned char Type = DT_UNKNOWN;
};

// The size of a folder's entry buffer: one read takes a folder of several hundred entries.
constexpr std::size_t kEntryBufferSize = 32 * 1024;

// A folder's entries read straight from its descriptor. A directory stream would cost a
// stat and two fcntl calls per folder, and a walk opens a thousand folders and more.
class TEntryReader final {
public:
    // buffer: kEntryBufferSize bytes, kept until the reader is done with.
    explicit TEntryReader(std::unique_ptr<char[]> buffer = nullptr)
        : buffer_(std::move(buffer))
    {
    }

    // The next entry other than "." and "..", nullptr at the end (or when the folder can
    // no longer be read, as a listing that fails ends).
    const dirent64* Next(int fd)
    {
        for (;;) {
            if (pos_ == end_) {
                if (atEnd_ || !buffer_)
                    return nullptr;
                const ssize_t n = ::getdents64(fd, buffer_.get(), kEntryBufferSize);
                if (n <= 0) {
                    atEnd_ = true;
                    return nullptr;
                }
                pos_ = 0;
                end_ = static_cast<std::size_t>(n);
            }
            const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + pos_);
            pos_ += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            return entry;
        }
    }

    std::unique_ptr<char[]> TakeBuffer()
    {
        pos_ = end_ = 0;
        atEnd_ = true;
        return std::move(buffer_);
    }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

// One folder on the walk's stack.
struct TFrame {
    // The folder: its entries are read from it through Entries, and a drained folder is
    // opened again for the *at calls only.
    TFolderHandle Dir;
    TEntryReader Entries;

    bool IsOpen() const { return Dir.IsOpen(); }
    int Fd() const { return FdOf(Dir); }
    std::string DiskName; // its name in the parent ("" for the root)
    bool Identified = false; // Device and Inode are known (from the root, or on giving it up)
    dev_t Device = 0;
    ino_t Inode = 0;
    std::size_t HostLength = 0; // hostDir_ and windowsSubdir_ up to and including this folder
    std::size_t WindowsLength = 0;
    bool Drained = false; // the remaining entries are in Pending, not in the stream
    std::vector<TEntry> Pending;
    std::size_t NextPending = 0;
    bool Gone = false; // vanished or swapped while walked: nothing more of it
};

// A walk of a large tree spends its time per entry, so names are converted only when
// they are not plain ASCII and no path is built unless a visitor asks for one.
class TWalker final {
public:
    TWalker(std::string hostRoot, const TTreeVisitor& visit, TWalkOptions options)
        : hostDir_(std::move(hostRoot))
        , visit_(visit)
        , maxOpen_(
              std::max<std::size_t>(options.MaxOpenFolders ? options.MaxOpenFolders : DefaultMaxOpen(), 2))
    {
        while (hostDir_.size() > 1 && hostDir_.back() == '/')
            hostDir_.pop_back();
    }

    bool Walk(TFolderHandle root)
    {
        struct stat st { };
        if (!root.IsOpen() || ::fstat(FdOf(root), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        TFrame& top = frames_.emplace_back();
        top.Dir = std::move(root);
        top.Entries = TEntryReader(TakeBuffer());
        top.Identified = true;
        top.Device = st.st_dev;
        top.Inode = st.st_ino;
        top.HostLength = hostDir_.size();
        open_ = 1;

        while (!frames_.empty()) {
            const TEntryView entry = NextEntry(frames_.back());
            if (!entry.DiskName) {
                Pop();
                continue;
            }
            if (Handle(entry) == TWalkStep::Stop)
                return true;
        }
        return false;
    }

private:
    // No copy of the name on the common path: a walk spends its time per entry.
    TEntryView NextEntry(TFrame& frame)
    {
        if (frame.Gone)
            return {};
        if (frame.Drained) {
            if (frame.NextPending == frame.Pending.size())
                return {};
            const TEntry& entry = frame.Pending[frame.NextPending++];
            return { entry.DiskName.c_str(), entry.Type };
        }
        if (const dirent64* entry = frame.Entries.Next(frame.Fd()))
            return { entry->d_name, entry->d_type };
        return {};
    }

    TWalkStep Handle(const TEntryView& entry)
    {
        TFrame& frame = frames_.back();
        const int dirFd = FolderFd(frames_.size() - 1);
        if (dirFd < 0)
            return TWalkStep::Continue; // the folder is gone; Gone ends it
        const char* diskName = entry.DiskName;
        unsigned char type = entry.Type;
        if (type == DT_UNKNOWN) {
            struct stat st { };
            if (::fstatat(dirFd, diskName, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return TWalkStep::Continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        bool exact = true;
        if (IsAscii(diskName))
            name_.assign(diskName);
        else
            name_ = Utf8ToCp1252(diskName, &exact);

        if (type == DT_DIR) {
            if (std::strchr(diskName, '.'))
                return TWalkStep::Continue;
            Push(dirFd, entry.DiskName);
            return TWalkStep::Continue;
        }
        const TTreeFile file { name_, exact, entry.DiskName,
            std::string_view(hostDir_).substr(0, frame.HostLength),
            std::string_view(windowsSubdir_).substr(0, frame.WindowsLength), &frame.Dir };
        return visit_(file);
    }

    // Opens a subfolder and puts it on the stack; a subfolder that cannot be opened (gone,
    // a link by now, no permission) is passed over, as a listing that fails is empty.
    void Push(int parentFd, const char* diskName)
    {
        MakeRoomForOne();
        TUniqueFd fd(OpenBelow(parentFd, diskName));
        if (!fd.IsOpen() && OutOfDescriptors(errno) && CloseOneFolder())
            fd = TUniqueFd(OpenBelow(parentFd, diskName));
        if (!fd.IsOpen()) {
            if (OutOfDescriptors(errno))
                throw EFileError(Utf8ToCp1252(hostDir_ + "/" + diskName), std::strerror(errno));
            return;
        }
        // The folder's identity is taken when its descriptor is given up, not here: most
        // folders never are, and a stat per folder is a sizeable part of a walk's time.
        TFrame frame;
        const TFrame& parent = frames_.back();
        hostDir_.resize(parent.HostLength);
        windowsSubdir_.resize(parent.WindowsLength);
        hostDir_.append("/").append(diskName);
        frame.Dir = AdoptFolder(std::move(fd), hostDir_);
        frame.Entries = TEntryReader(TakeBuffer());
        frame.DiskName = diskName;
        windowsSubdir_.append(name_).append("\\");
        frame.HostLength = hostDir_.size();
        frame.WindowsLength = windowsSubdir_.size();
        frames_.push_back(std::move(frame));
        openBelowRoot_.insert(frames_.size() - 1);
        ++open_;
    }

    void Pop()
    {
        if (auto buffer = frames_.back().Entries.TakeBuffer())
            spareBuffers_.push_back(std::move(buffer));
        if (frames_.back().IsOpen()) {
            --open_;
            openBelowRoot_.erase(frames_.size() - 1);
        }
        frames_.pop_back();
    }

    // Keeps one descriptor free below the limit for the next folder to open.
    void MakeRoomForOne()
    {
        while (open_ + 1 > maxOpen_ && CloseOneFolder()) { }
    }

    // Gives up the descriptor of the shallowest open folder other than the root and the
    // top of the stack. False when there is none.
    bool CloseOneFolder() { return CloseShallowerThan(frames_.size()); }

    // The descriptor of frames_[index], opened again below its nearest open ancestor when
    // it had been given up; -1 (and the folder marked gone) when it is no longer the same
    // folder.
    int FolderFd(std::size_t index)
    {
        if (frames_[index].IsOpen())
            return frames_[index].Fd();
        std::size_t ancestor = index;
        while (!frames_[ancestor].IsOpen())
            --ancestor; // the root is never closed
        for (std::size_t i = ancestor + 1; i <= index; ++i) {
            TFrame& frame = frames_[i];
            if (open_ + 1 > maxOpen_)
                CloseShallowerThan(i);
            const int parentFd = frames_[i - 1].Fd();
            TUniqueFd fd(OpenBelow(parentFd, frame.DiskName.c_str()));
            if (!fd.IsOpen() && OutOfDescriptors(errno) && CloseShallowerThan(i))
                fd = TUniqueFd(OpenBelow(frames_[i - 1].Fd(), frame.DiskName.c_str()));
            struct stat st { };
            if (!fd.IsOpen()) {
                if (OutOfDescriptors(errno))
                    throw EFileError(
                        Utf8ToCp1252(hostDir_.substr(0, frame.HostLength)), std::strerror(errno));
                return MarkGone(i, index);
            }
            if (::fstat(fd.Get(), &st) != 0 || st.st_dev != frame.Device || st.st_ino != frame.Inode)
                return MarkGone(i, index);
            frame.Dir = AdoptFolder(std::move(fd), hostDir_.substr(0, frame.HostLength));
            openBelowRoot_.insert(i);
            ++open_;
        }
        return frames_[index].Fd();
    }

    int MarkGone(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i <= to; ++i)
            frames_[i].Gone = true;
        return -1;
    }

    // Gives up the descriptor of the shallowest open folder other than the root among
    // frames_[1 .. index-2] (never the one just above frames_[index], below which it is
    // opened), its remaining entries read into memory first. False when there is none.
    bool CloseShallowerThan(std::size_t index)
    {
        if (openBelowRoot_.empty() || *openBelowRoot_.begin() + 1 >= index)
            return false;
        const std::size_t i = *openBelowRoot_.begin();
        TFrame& frame = frames_[i];
        if (!frame.Identified) {
            // Who the folder is, for the check when it is opened again; one that cannot
            // even be stat'ed through its own descriptor is not opened again.
            struct stat st { };
            if (::fstat(frame.Fd(), &st) == 0) {
                frame.Device = st.st_dev;
                frame.Inode = st.st_ino;
                frame.Identified = true;
            } else {
                frame.Gone = true;
            }
        }
        if (!frame.Drained && !frame.Gone) {
            while (const dirent64* entry = frame.Entries.Next(frame.Fd()))
                frame.Pending.push_back(TEntry { entry->d_name, entry->d_type });
            frame.Drained = true;
        }
        if (auto buffer = frame.Entries.TakeBuffer())
            spareBuffers_.push_back(std::move(buffer));
        frame.Dir.Close();
        openBelowRoot_.erase(openBelowRoot_.begin());
        --open_;
        return true;
    }

    // A buffer for the next folder opened: one given back by a folder done with, else a new one.
    std::unique_ptr<char[]> TakeBuffer()
    {
        if (spareBuffers_.empty())
            return std::make_unique_for_overwrite<char[]>(kEntryBufferSize);
        std::unique_ptr<char[]> buffer = std::move(spareBuffers_.back());
        spareBuffers_.pop_back();
        return buffer;
    }

    std::vector<std::unique_ptr<char[]>> spareBuffers_;
    std::string hostDir_;
    const TTreeVisitor& visit_;
    std::size_t maxOpen_;
    std::size_t open_ = 0;
    std::vector<TFrame> frames_;
    std::set<std::size_t> openBelowRoot_; // indexes of the open frames other than the root
    std::string windowsSubdir_;
    std::string name_;
};

} // namespace

bool WalkTree(TFolderHandle root, std::string hostRoot, const TTreeVisitor& visit, TWalkOptions options)
{
    TWalker walker(std::move(hostRoot), visit, options);
    return walker.Walk(std::move(root));
}

} // namespace Platform
