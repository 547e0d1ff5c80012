#pragma once

#include <unistd.h>

#include <utility>

namespace Platform {

// Owns a file descriptor: closed by the destructor on every way out.
class TUniqueFd final {
public:
    explicit TUniqueFd(int fd)
        : fd_(fd)
    {
    }
    ~TUniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TUniqueFd(const TUniqueFd&) = delete;
    TUniqueFd& operator=(const TUniqueFd&) = delete;

    int Get() const { return fd_; }

    // Closes now and reports the result, which matters after writing.
    bool Close()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace Platform
