#include "treewalk.h"

#include "textutil.h"
#include "uniquefd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Platform {

namespace {

// Opens a subfolder below an open one without following a link, so an entry swapped for
// a link meanwhile cannot lead the walk out of its tree either.
TUniqueDir OpenBelow(int parentFd, const char* name)
{
    return TUniqueDir(TUniqueFd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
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

    bool Walk(TUniqueDir& dir)
    {
        const int dirFd = dir.Fd();
        while (const dirent* entry = dir.Next()) {
            const char* diskName = entry->d_name;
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
                TUniqueDir sub = OpenBelow(dirFd, diskName);
                if (!sub.IsOpen())
                    continue;
                const std::size_t hostLength = hostDir_.size();
                const std::size_t windowsLength = windowsSubdir_.size();
                hostDir_.append("/").append(diskName);
                windowsSubdir_.append(name_).append("\\");
                const bool stopped = Walk(sub);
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
    TUniqueDir top(TUniqueFd(::open(hostRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!top.IsOpen())
        return false;
    TWalker walker(hostRoot.native(), visit);
    return walker.Walk(top);
}

} // namespace Platform
