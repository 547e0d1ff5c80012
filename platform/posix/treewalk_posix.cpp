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
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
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

// The CP1252 spelling of a name on disk into name; false when CP1252 cannot spell it.
bool SpellName(const char* diskName, std::string& name)
{
    bool exact = true;
    if (IsAscii(diskName))
        name.assign(diskName);
    else
        name = Utf8ToCp1252(diskName, &exact);
    return exact;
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

std::size_t MaxOpenOf(const TWalkOptions& options)
{
    return std::max<std::size_t>(options.MaxOpenFolders ? options.MaxOpenFolders : DefaultMaxOpen(), 2);
}

std::string StrippedHostRoot(std::string hostRoot)
{
    while (hostRoot.size() > 1 && hostRoot.back() == '/')
        hostRoot.pop_back();
    return hostRoot;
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
    // windowsPrefix: the root's own path below the walk's root, each component followed
    // by a backslash ("" for the walk's root itself).
    TWalker(
        std::string hostRoot, const TTreeVisitor& visit, std::size_t maxOpen, std::string windowsPrefix = {})
        : hostDir_(StrippedHostRoot(std::move(hostRoot)))
        , visit_(visit)
        , maxOpen_(std::max<std::size_t>(maxOpen, 2))
        , windowsSubdir_(std::move(windowsPrefix))
    {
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
        top.WindowsLength = windowsSubdir_.size();
        open_ = 1;

        while (!frames_.empty()) {
            const TEntryView entry = NextEntry(frames_.back());
            if (!entry.DiskName) {
                Pop();
                continue;
            }
            if (Handle(entry) == TWalkStep::Stop)
                return true;
            if (gaveUp_)
                return false;
        }
        return false;
    }

    // With no descriptor to be had, end the walk (GaveUp()) instead of raising EFileError:
    // for a walk another one takes over.
    void GiveUpQuietly() { giveUpQuietly_ = true; }
    bool GaveUp() const { return gaveUp_; }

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
        const bool exact = SpellName(diskName, name_);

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
                OutOfDescriptorsAt(hostDir_ + "/" + diskName);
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
                if (!OutOfDescriptors(errno))
                    return MarkGone(i, index);
                OutOfDescriptorsAt(hostDir_.substr(0, frame.HostLength));
                return -1;
            }
            if (::fstat(fd.Get(), &st) != 0 || st.st_dev != frame.Device || st.st_ino != frame.Inode)
                return MarkGone(i, index);
            frame.Dir = AdoptFolder(std::move(fd), hostDir_.substr(0, frame.HostLength));
            openBelowRoot_.insert(i);
            ++open_;
        }
        return frames_[index].Fd();
    }

    // No descriptor even with all others given up: an error, unless the walk gives up quietly.
    void OutOfDescriptorsAt(const std::string& hostPath)
    {
        const int err = errno;
        if (!giveUpQuietly_)
            throw EFileError(Utf8ToCp1252(hostPath), std::strerror(err));
        gaveUp_ = true;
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
    bool giveUpQuietly_ = false;
    bool gaveUp_ = false;
};

// Files listed on a worker thread for the calling one: the texts in one string, each
// folder's paths stored once.
class TListedFiles final {
public:
    void Add(const TTreeFile& file)
    {
        if (folders_.empty() || Text(folders_.back().Host) != file.HostDir
            || Text(folders_.back().Windows) != file.WindowsSubdir)
            folders_.push_back(TFolder { Store(file.HostDir), Store(file.WindowsSubdir) });
        files_.push_back(
            TFile { folders_.size() - 1, Store(file.Name), Store(file.DiskName), file.NameExact });
    }

    std::size_t Count() const { return files_.size(); }
    std::size_t Bytes() const
    {
        return text_.capacity() + folders_.capacity() * sizeof(TFolder) + files_.capacity() * sizeof(TFile);
    }

    TTreeFile File(std::size_t i) const
    {
        const TFile& file = files_[i];
        const TFolder& folder = folders_[file.Folder];
        return TTreeFile { Text(file.Name), file.Exact, Text(file.DiskName), Text(folder.Host),
            Text(folder.Windows), nullptr };
    }

private:
    struct TSpan {
        std::size_t At = 0;
        std::size_t Length = 0;
    };
    struct TFolder {
        TSpan Host;
        TSpan Windows;
    };
    struct TFile {
        std::size_t Folder = 0;
        TSpan Name;
        TSpan DiskName;
        bool Exact = true;
    };

    TSpan Store(std::string_view text)
    {
        const TSpan span { text_.size(), text.size() };
        text_.append(text);
        return span;
    }
    std::string_view Text(TSpan span) const { return std::string_view(text_).substr(span.At, span.Length); }

    std::string text_;
    std::vector<TFolder> folders_;
    std::vector<TFile> files_;
};

// Files a worker hands over at a time.
constexpr std::size_t kListedChunkFiles = 1024;
// What the workers may hold listed ahead of the calling thread, over all folders; the one
// the calling thread is at may hold as much again.
constexpr std::size_t kListedAheadBytes = 8 * 1024 * 1024;
// A worker's walk gets at least this many descriptors, else the walk stays on one thread.
constexpr std::size_t kMinWorkerFolders = 8;

// The subfolders a walk wants to share out: a root with fewer has its subfolders listed
// in turn, down to kMaxListedLevels levels, and theirs shared out instead.
constexpr std::size_t kTasksPerThread = 2;
constexpr std::size_t kMaxListedLevels = 3;

// The walk with the root's subfolders listed ahead by a small pool of workers. The
// calling thread lists the root (and, when it has few subfolders, the levels below it),
// visits those folders' files and merges each shared-out subfolder's files back at its
// place; a subfolder no worker has taken yet it walks itself. A worker's walk that fails
// (no descriptor) is stopped with all others, and the calling thread walks that subfolder
// again itself from the first file not yet visited, so an error is raised where, and only
// when, the walk on one thread raises it.
class TParallelWalker final {
public:
    TParallelWalker(TFolderHandle root, std::string hostRoot, const TTreeVisitor& visit, std::size_t maxOpen)
        : rootHandle_(std::move(root))
        , hostRoot_(StrippedHostRoot(std::move(hostRoot)))
        , visit_(visit)
        , maxOpen_(maxOpen)
    {
    }

    TParallelWalker(const TParallelWalker&) = delete;
    TParallelWalker& operator=(const TParallelWalker&) = delete;
    ~TParallelWalker() { StopWorkers(); }

    bool Walk(std::size_t threads)
    {
        struct stat st { };
        if (!rootHandle_.IsOpen() || ::fstat(FdOf(rootHandle_), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        ListFolders(threads * kTasksPerThread);
        subtrees_ = std::vector<TSubtree>(tasks_.size());
        StartWorkers(tasks_.size() < 2 ? 0 : std::min(threads - 1, tasks_.size()));
        return VisitFolder(0);
    }

private:
    // A folder the calling thread lists itself, kept open for its subfolders.
    struct TListedFolder {
        TFolderHandle Dir;
        std::string Host; // its host path
        std::string Windows; // its CP1252 path below the root, each component followed by a backslash
        std::vector<std::size_t> Entries; // into entries_, in the listing's order
    };

    struct TEntry {
        std::string DiskName;
        std::string Name; // in CP1252
        bool Exact = true;
        enum class TKind { File, Listed, Task, Gone } Kind = TKind::File;
        std::size_t Parent = 0; // the listed folder that holds it
        std::size_t Index = 0; // a subfolder's folder in folders_ (Listed) or tasks_ (Task)
    };

    struct TSubtree {
        bool Taken = false; // by a worker or the calling thread
        std::deque<TListedFiles> Listed;
        std::size_t Bytes = 0;
        bool Finished = false;
        bool Failed = false;
    };

    // Lists the root, then, while there are fewer than wanted subfolders to share out, the
    // level below, each folder as the walk on one thread lists it (links and folders with a
    // full stop are not entered). The folders held open stay within a quarter of the budget.
    void ListFolders(std::size_t wanted)
    {
        folders_.push_back(TListedFolder { std::move(rootHandle_), hostRoot_, {}, {} });
        ListFolder(0);
        for (std::size_t level = 1; level < kMaxListedLevels && tasks_.size() < wanted; ++level) {
            if (folders_.size() + tasks_.size() > maxOpen_ / 4)
                break;
            const std::vector<std::size_t> levelTasks = std::exchange(tasks_, {});
            for (const std::size_t entryIndex : levelTasks) {
                TEntry& entry = entries_[entryIndex];
                const TListedFolder& parent = folders_[entry.Parent];
                TUniqueFd fd(OpenBelow(FdOf(parent.Dir), entry.DiskName.c_str()));
                if (!fd.IsOpen() && !OutOfDescriptors(errno)) {
                    entry.Kind = TEntry::TKind::Gone; // passed over, as the walk does
                    continue;
                }
                if (!fd.IsOpen()) {
                    entry.Index = tasks_.size(); // left to a walk of its own
                    tasks_.push_back(entryIndex);
                    continue;
                }
                std::string host = parent.Host + "/" + entry.DiskName;
                std::string windows = parent.Windows + entry.Name + "\\";
                entry.Kind = TEntry::TKind::Listed;
                entry.Index = folders_.size();
                folders_.push_back(TListedFolder { AdoptFolder(std::move(fd), host), host, windows, {} });
                ListFolder(entry.Index);
            }
        }
    }

    void ListFolder(std::size_t index)
    {
        TEntryReader reader(std::make_unique_for_overwrite<char[]>(kEntryBufferSize));
        const int fd = FdOf(folders_[index].Dir);
        std::string name;
        while (const dirent64* entry = reader.Next(fd)) {
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st { };
                if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            if (type == DT_DIR && std::strchr(entry->d_name, '.'))
                continue;
            const bool exact = SpellName(entry->d_name, name);
            TEntry listed { entry->d_name, name, exact, TEntry::TKind::File, index, 0 };
            if (type == DT_DIR) {
                listed.Kind = TEntry::TKind::Task;
                listed.Index = tasks_.size();
                tasks_.push_back(entries_.size());
            }
            folders_[index].Entries.push_back(entries_.size());
            entries_.push_back(std::move(listed));
        }
    }

    // The files of a listed folder and of all below it, in the walk's order; true when
    // the visitor stopped the walk.
    bool VisitFolder(std::size_t index)
    {
        for (const std::size_t entryIndex : folders_[index].Entries) {
            const TEntry& entry = entries_[entryIndex];
            bool stopped = false;
            switch (entry.Kind) {
            case TEntry::TKind::File: {
                const TListedFolder& folder = folders_[index];
                const TTreeFile file { entry.Name, entry.Exact, entry.DiskName, folder.Host, folder.Windows,
                    &folder.Dir };
                stopped = visit_(file) == TWalkStep::Stop;
                break;
            }
            case TEntry::TKind::Listed:
                stopped = VisitFolder(entry.Index);
                break;
            case TEntry::TKind::Task:
                stopped = WalkSubfolder(entry.Index, entry);
                break;
            case TEntry::TKind::Gone:
                break;
            }
            if (stopped)
                return true;
        }
        return false;
    }

    enum class TSubtreeWalk { Done, Stopped, OutOfDescriptors };

    // Walks the subfolder entry with visit on this thread within budget descriptors. A
    // subfolder that cannot be opened is passed over. Out of descriptors, a quiet walk ends
    // with OutOfDescriptors; any other raises EFileError.
    TSubtreeWalk WalkBelowRoot(
        const TEntry& entry, const TTreeVisitor& visit, std::size_t budget, bool quiet) const
    {
        const TListedFolder& parent = folders_[entry.Parent];
        std::string host = parent.Host + "/" + entry.DiskName;
        TUniqueFd fd(OpenBelow(FdOf(parent.Dir), entry.DiskName.c_str()));
        if (!fd.IsOpen()) {
            if (!OutOfDescriptors(errno))
                return TSubtreeWalk::Done;
            if (quiet)
                return TSubtreeWalk::OutOfDescriptors;
            throw EFileError(Utf8ToCp1252(host), std::strerror(errno));
        }
        TFolderHandle folder = AdoptFolder(std::move(fd), host);
        TWalker walker(std::move(host), visit, budget, parent.Windows + entry.Name + "\\");
        if (quiet)
            walker.GiveUpQuietly();
        if (walker.Walk(std::move(folder)))
            return TSubtreeWalk::Stopped;
        return walker.GaveUp() ? TSubtreeWalk::OutOfDescriptors : TSubtreeWalk::Done;
    }

    // The files of shared-out subfolder index (entry), in order, to the visitor: listed by
    // a worker, or walked here when no worker has taken it.
    bool WalkSubfolder(std::size_t index, const TEntry& entry)
    {
        std::unique_lock lock(mutex_);
        head_ = index;
        room_.notify_all(); // its worker may wait for room
        TSubtree& subtree = subtrees_[index];
        if (!subtree.Taken || stop_) {
            // Nobody lists it, or the workers were stopped and its listing may be cut short.
            subtree.Taken = true;
            nextTask_ = std::max(nextTask_, index + 1);
            lock.unlock();
            return WalkHere(entry, 0);
        }
        std::size_t visited = 0;
        for (;;) {
            headListed_.wait(lock, [&] { return !subtree.Listed.empty() || subtree.Finished; });
            if (subtree.Listed.empty())
                break;
            const std::size_t bytes = subtree.Listed.front().Bytes();
            const TListedFiles listed = std::move(subtree.Listed.front());
            subtree.Listed.pop_front();
            subtree.Bytes -= bytes;
            aheadBytes_ -= bytes;
            room_.notify_all();
            lock.unlock();
            for (std::size_t i = 0; i < listed.Count(); ++i) {
                ++visited;
                if (visit_(listed.File(i)) == TWalkStep::Stop)
                    return true;
            }
            lock.lock();
        }
        const bool failed = subtree.Failed;
        lock.unlock();
        if (!failed)
            return false;
        StopWorkers();
        return WalkHere(entry, visited);
    }

    // Walks a subfolder on this thread, its first skip files passed over (visited already
    // from a worker's listing). A walk that runs out of descriptors while workers hold some
    // stops them and goes on with all descriptors.
    bool WalkHere(const TEntry& entry, std::size_t skip)
    {
        for (;;) {
            std::size_t met = 0;
            const TTreeVisitor visit
                = [&](const TTreeFile& file) { return met++ < skip ? TWalkStep::Continue : visit_(file); };
            const TSubtreeWalk walk = WalkBelowRoot(entry, visit, Budget(), !workers_.empty());
            if (walk != TSubtreeWalk::OutOfDescriptors)
                return walk == TSubtreeWalk::Stopped;
            StopWorkers();
            skip = std::max(skip, met);
        }
    }

    // The descriptors one walk of a shared-out subfolder may keep open: the limit less the
    // listed folders', shared among the workers and this thread.
    std::size_t Budget() const { return (maxOpen_ - folders_.size()) / (workers_.size() + 1); }

    void StartWorkers(std::size_t count)
    {
        budget_ = (maxOpen_ - folders_.size()) / (count + 1);
        if (budget_ < kMinWorkerFolders)
            return;
        try {
            for (std::size_t i = 0; i < count; ++i)
                workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers, or none: this thread walks what they do not take.
        }
    }

    void StopWorkers()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    // A worker: takes the next subfolder nobody has taken and lists it, until none is left.
    void Work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(mutex_);
                if (stop_ || nextTask_ == subtrees_.size())
                    return;
                index = nextTask_++;
                subtrees_[index].Taken = true;
            }
            List(index, entries_[tasks_[index]]);
        }
    }

    void List(std::size_t index, const TEntry& entry)
    {
        TListedFiles listed;
        bool failed = false;
        try {
            failed = WalkBelowRoot(
                         entry,
                         [&](const TTreeFile& file) {
                             if (stopping_.load(std::memory_order_relaxed))
                                 return TWalkStep::Stop;
                             listed.Add(file);
                             if (listed.Count() == kListedChunkFiles)
                                 HandOver(index, std::exchange(listed, {}), false, false);
                             return TWalkStep::Continue;
                         },
                         budget_, true)
                == TSubtreeWalk::OutOfDescriptors;
        } catch (...) {
            failed = true;
        }
        // A failed listing the calling thread walks again itself.
        HandOver(index, std::move(listed), true, failed);
    }

    // Adds files to a subfolder's listing, waiting while the workers are too far ahead;
    // with last, the listing is finished. Only the calling thread at this subfolder is
    // woken: one wake-up for each piece it can visit.
    void HandOver(std::size_t index, TListedFiles listed, bool last, bool failed)
    {
        std::unique_lock lock(mutex_);
        TSubtree& subtree = subtrees_[index];
        if (listed.Count() != 0) {
            room_.wait(lock,
                [&] { return stop_ || (index == head_ ? subtree.Bytes : aheadBytes_) < kListedAheadBytes; });
            if (stop_)
                return;
            subtree.Listed.push_back(std::move(listed));
            subtree.Bytes += subtree.Listed.back().Bytes();
            aheadBytes_ += subtree.Listed.back().Bytes();
        }
        if (last) {
            subtree.Finished = true;
            subtree.Failed = failed;
        }
        if (index == head_)
            headListed_.notify_one();
    }

    TFolderHandle rootHandle_;
    std::string hostRoot_;
    const TTreeVisitor& visit_;
    std::size_t maxOpen_;
    // Written before any worker starts, read-only after:
    std::vector<TListedFolder> folders_; // the root first
    std::vector<TEntry> entries_;
    std::vector<std::size_t> tasks_; // the shared-out subfolders' entries, in the walk's order

    std::vector<std::thread> workers_;
    std::size_t budget_ = 0; // a worker's descriptors, set before any starts
    std::mutex mutex_;
    std::condition_variable headListed_; // the calling thread's subfolder has files or is finished
    std::condition_variable room_; // the workers may list more
    // Guarded by mutex_:
    std::vector<TSubtree> subtrees_; // one for each of tasks_
    std::size_t nextTask_ = 0; // the first subfolder nobody has taken
    std::size_t head_ = 0; // the subfolder the calling thread is at
    std::size_t aheadBytes_ = 0;
    bool stop_ = false;
    std::atomic<bool> stopping_ = false; // stop_, read by a listing without the lock
};

} // namespace

bool WalkTree(TFolderHandle root, std::string hostRoot, const TTreeVisitor& visit, TWalkOptions options)
{
    if (options.Threads > 1) {
        TParallelWalker walker(std::move(root), std::move(hostRoot), visit, MaxOpenOf(options));
        return walker.Walk(options.Threads);
    }
    TWalker walker(std::move(hostRoot), visit, MaxOpenOf(options));
    return walker.Walk(std::move(root));
}

} // namespace Platform
