// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli (ZORVIK_CLI, the built program) run as a process: a fixed locale and none of
// the caller's Wine or XDG settings unless given, standard input empty, standard output
// and error captured, or standard output sent to a file such as /dev/full.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <utility>
#include <vector>

namespace CliTest {

struct TProcessRun {
    int ExitCode = -1; // -1: killed by a signal
    int Signal = 0;
    std::string Out;
    std::string Err;
};

struct TProcessOptions {
    std::vector<std::pair<std::string, std::string>> Env; // set after the defaults
    std::string OutFile; // standard output goes there instead of being captured; with
                         // ClosedPipe, into a pipe that nobody reads
    std::string ErrFile;
    bool ClosedPipe = false;
};

inline TProcessRun RunProcess(const std::vector<std::string>& arguments, const TProcessOptions& options = {})
{
    TProcessRun run;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return run;
    int closed[2] = { -1, -1 };
    if (options.ClosedPipe && ::pipe2(closed, O_CLOEXEC) == 0)
        ::close(closed[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        const int outFd = options.ClosedPipe ? closed[1]
            : options.OutFile.empty()        ? out[1]
                                             : ::open(options.OutFile.c_str(), O_WRONLY);
        const int errFd = options.ErrFile.empty() ? err[1] : ::open(options.ErrFile.c_str(), O_WRONLY);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        for (const char* name :
            { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "WINEPREFIX", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            ::unsetenv(name);
        ::setenv("LANG", "C.UTF-8", 1);
        for (const auto& [name, value] : options.Env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv { const_cast<char*>(ZORVIK_CLI) };
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(ZORVIK_CLI, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (closed[1] >= 0)
        ::close(closed[1]);
    pollfd fds[2] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    std::string* texts[2] = { &run.Out, &run.Err };
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, 120'000) <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        run.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.Signal = WTERMSIG(status);
    return run;
}

} // namespace CliTest
