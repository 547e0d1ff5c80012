// SPDX-License-Identifier: MIT
#include "fakewineserver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace TestSupport {

TFakeWineServer::TFakeWineServer(
    std::optional<std::filesystem::path> workDir, std::optional<std::filesystem::path> lockFile)
{
    // Errors in creating the folders are not reported here; the child's chdir or open then fails
    // and Ready() stays false.
    std::error_code ec;
    if (workDir)
        std::filesystem::create_directories(*workDir, ec);
    if (lockFile)
        std::filesystem::create_directories(lockFile->parent_path(), ec);
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and _exit.
        ::close(ready[0]);
        bool ok = !workDir || ::chdir(workDir->c_str()) == 0;
        if (ok && lockFile) {
            // The child must lock the file itself, since fork does not pass on fcntl locks, and
            // keep fd open, since closing it would drop the lock.
            const int fd = ::open(lockFile->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            struct flock lock { };
            // l_len stays zero, which fcntl takes as up to the end of the file.
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
        }
        const char answer = ok ? '1' : '0';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    // The read blocks until the child has answered. A child that dies first closes the pipe, and
    // '0' stands.
    char answer = '0';
    if (pid_ > 0 && ::read(ready[0], &answer, 1) == 1)
        ready_ = answer == '1';
    ::close(ready[0]);
}

TFakeWineServer::~TFakeWineServer()
{
    Stop();
}

void TFakeWineServer::Stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Makes a second Stop, such as the destructor's, do nothing.
        pid_ = -1;
    }
    ready_ = false;
}

std::string ServerFolderFor(const std::filesystem::path& prefix)
{
    struct stat st { };
    if (::stat(prefix.c_str(), &st) != 0)
        return {};
    // Both numbers are in hexadecimal: device 2049 and inode 42 give "server-801-2a".
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return name;
}

} // namespace TestSupport
