#include "assetdeletion.h"

#include "textutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Removal {

namespace {

// An open directory, closed on every way out.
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

// Opens a subdirectory below an open one without following a link, so the walk cannot
// leave its tree or loop even if an entry is swapped for a link meanwhile.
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

// The walk of the enumeration's rules ("*.*", depth first in the file system's order, no
// folder with a full stop entered, links reported as files), written on the directory
// handles themselves: a walk of a large picture tree spends its time per entry, and
// building a host path and a converted name for every entry doubled it. hostPath holds
// the current folder's path, for the rare deletion.
template <typename TMatch>
void DeleteMatching(DIR* dir, std::string& hostPath, const TMatch& matches, std::string& lower)
{
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            if (std::strchr(name, '.'))
                continue;
            TDirHandle sub(OpenBelow(dirFd, name));
            if (!sub.Get())
                continue;
            const std::size_t length = hostPath.size();
            hostPath.append("/").append(name);
            DeleteMatching(sub.Get(), hostPath, matches, lower);
            hostPath.resize(length);
            continue;
        }
        if (IsAscii(name)) {
            lower.assign(name);
        } else {
            // A name CP1252 cannot spell stands for a different file than the one it reads as.
            bool exact = true;
            lower = Platform::Utf8ToCp1252(name, &exact);
            if (!exact)
                continue;
        }
        for (char& c : lower)
            c = Platform::LowerAscii(c);
        if (matches(lower))
            Platform::HostDeleteFile(std::filesystem::path(hostPath) / name);
    }
}

template <typename TMatch>
void DeleteMatchingBelow(const std::filesystem::path& hostDir, const TMatch& matches)
{
    TDirHandle top(::opendir(hostDir.c_str()));
    if (!top.Get())
        return;
    std::string hostPath = hostDir.native();
    while (hostPath.size() > 1 && hostPath.back() == '/')
        hostPath.pop_back();
    std::string lower;
    DeleteMatching(top.Get(), hostPath, matches, lower);
}

} // namespace

void DeleteFileInTree(const Platform::TFileSystem& fileSystem, std::string_view dir, std::string_view fileName)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    const std::string wanted = Platform::LowerAscii(fileName);
    DeleteMatchingBelow(*hostDir, [&wanted](const std::string& name) { return name == wanted; });
}

void DeleteFilesInHostTree(const std::filesystem::path& hostDir, const std::unordered_set<std::string>& lowerNames)
{
    if (lowerNames.empty())
        return;
    DeleteMatchingBelow(hostDir, [&lowerNames](const std::string& name) { return lowerNames.contains(name); });
}

void DeleteFilesInTree(const Platform::TFileSystem& fileSystem, std::string_view dir,
                       const std::vector<std::string>& names)
{
    const auto hostDir = fileSystem.ToHostPath(dir);
    if (!hostDir)
        return;
    std::unordered_set<std::string> lowerNames;
    for (const std::string& name : names)
        lowerNames.insert(Platform::LowerAscii(name));
    DeleteFilesInHostTree(*hostDir, lowerNames);
}

int DeleteSurfaceFile(const Platform::TFileSystem& fileSystem, std::string_view agencyDir, std::string_view name)
{
    // Names come from script files: one that climbs or descends must not reach a file
    // outside the surface folder.
    if (name.find_first_of("\\/:") != std::string_view::npos || Platform::Contains(name, ".."))
        return kNoSurfaceFile;
    const std::string path = std::string(agencyDir) + "Srf\\" + std::string(name);
    const auto hostFile = fileSystem.ToHostPath(path);
    if (!hostFile || !Platform::HostFileExists(*hostFile))
        return kNoSurfaceFile;
    return Platform::HostDeleteFile(*hostFile) ? kSurfaceDeleted : kSurfaceNotDeleted;
}

} // namespace Removal
