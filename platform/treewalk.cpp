#include "treewalk.h"

#include "textutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Platform {

namespace {

class TDirHandle final {
public:
    explicit TDirHandle(DIR* dir)
        : dir_(dir)
    {
    }
    ~TDirHandle()
    {
        if (dir_)
            closedir(dir_);
    }
    TDirHandle(const TDirHandle&) = delete;
    TDirHandle& operator=(const TDirHandle&) = delete;
    DIR* Get() const { return dir_; }

private:
    DIR* dir_;
};

// Opens a subfolder below an open one without following a link, so an entry swapped for
// a link meanwhile cannot lead the walk out of its tree either.
DIR* OpenBelow(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

bool IsAscii(const char* name)
{
    for (; *name; ++name)
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    return true;
}

// A walk of a large tree spends its time per entry, so names are converted only when
// they are not plain ASCII and no path is built unless a visitor asks for one.
class TWalker final {
public:
    TWalker(std::string hostRoot, const std::function<TWalkStep(const TTreeFile&)>& visit)
        : hostDir_(std::move(hostRoot))
        , visit_(visit)
    {
        while (hostDir_.size() > 1 && hostDir_.back() == '/')
            hostDir_.pop_back();
    }

    bool Walk(DIR* dir)
    {
        const int dirFd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const char* diskName = entry->d_name;
            if (diskName[0] == '.' && (diskName[1] == 0 || (diskName[1] == '.' && diskName[2] == 0)))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st { };
                if (::fstatat(dirFd, diskName, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            }
            bool exact = true;
            if (IsAscii(diskName))
                name_.assign(diskName);
            else
                name_ = Utf8ToCp1252(diskName, &exact);

            if (type == DT_DIR) {
                if (std::strchr(diskName, '.'))
                    continue;
                TDirHandle sub(OpenBelow(dirFd, diskName));
                if (!sub.Get())
                    continue;
                const std::size_t hostLength = hostDir_.size();
                const std::size_t windowsLength = windowsSubdir_.size();
                hostDir_.append("/").append(diskName);
                windowsSubdir_.append(name_).append("\\");
                const bool stopped = Walk(sub.Get());
                hostDir_.resize(hostLength);
                windowsSubdir_.resize(windowsLength);
                if (stopped)
                    return true;
                continue;
            }
            const TTreeFile file { name_, exact, diskName, hostDir_, windowsSubdir_ };
            if (visit_(file) == TWalkStep::Stop)
                return true;
        }
        return false;
    }

private:
    std::string hostDir_;
    const std::function<TWalkStep(const TTreeFile&)>& visit_;
    std::string windowsSubdir_;
    std::string name_;
};

} // namespace

std::filesystem::path TTreeFile::HostPath() const
{
    return std::filesystem::path(std::string(HostDir)) / std::string(DiskName);
}

bool WalkTree(const std::filesystem::path& hostRoot, const std::function<TWalkStep(const TTreeFile&)>& visit)
{
    TDirHandle top(::opendir(hostRoot.c_str()));
    if (!top.Get())
        return false;
    TWalker walker(hostRoot.native(), visit);
    return walker.Walk(top.Get());
}

} // namespace Platform
