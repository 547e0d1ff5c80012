// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <utility>

namespace Platform {

// Owns a file descriptor: closed by the destructor on every way out.
class TUniqueFd final {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd)
        : fd_(fd)
    {
    }
    ~TUniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TUniqueFd(TUniqueFd&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    TUniqueFd& operator=(TUniqueFd&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }

    // Closes now and reports the result, which matters after writing.
    bool Close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// Owns a directory stream (and the descriptor below it): closed by the destructor on
// every way out. The only owner of a DIR* in the program.
class TUniqueDir final {
public:
    TUniqueDir() = default;
    // Takes the descriptor over, also when the stream cannot be made (it is then closed).
    explicit TUniqueDir(TUniqueFd fd)
    {
        if (!fd.IsOpen())
            return;
        dir_ = ::fdopendir(fd.Get());
        if (dir_)
            fd.Release();
    }
    ~TUniqueDir()
    {
        if (dir_)
            ::closedir(dir_);
    }
    TUniqueDir(TUniqueDir&& other) noexcept
        : dir_(std::exchange(other.dir_, nullptr))
    {
    }
    TUniqueDir& operator=(TUniqueDir&& other) noexcept
    {
        if (this != &other) {
            if (dir_)
                ::closedir(dir_);
            dir_ = std::exchange(other.dir_, nullptr);
        }
        return *this;
    }
    TUniqueDir(const TUniqueDir&) = delete;
    TUniqueDir& operator=(const TUniqueDir&) = delete;

    DIR* Get() const { return dir_; }
    bool IsOpen() const { return dir_ != nullptr; }
    // The stream's descriptor, for the *at calls relative to the folder; -1 when closed.
    int Fd() const { return dir_ ? ::dirfd(dir_) : -1; }

    // The next entry other than "." and ".."; nullptr at the end (or on a read error).
    const dirent* Next()
    {
        if (!dir_)
            return nullptr;
        while (const dirent* entry = ::readdir(dir_)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            return entry;
        }
        return nullptr;
    }

private:
    DIR* dir_ = nullptr;
};

} // namespace Platform
