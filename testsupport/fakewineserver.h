// SPDX-License-Identifier: MIT
#pragma once

// A stand-in for a running wineserver: a forked child that does what the probe looks for
// (works in a folder, holds the write lock on a lock file) and sleeps until stopped. No
// Wine is needed.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace TestSupport {

class TFakeWineServer final {
public:
    // workDir: the child's working directory (created when missing), if any. lockFile: the
    // file it creates and write-locks on byte 0, if any.
    TFakeWineServer(
        std::optional<std::filesystem::path> workDir, std::optional<std::filesystem::path> lockFile);
    ~TFakeWineServer();
    TFakeWineServer(const TFakeWineServer&) = delete;
    TFakeWineServer& operator=(const TFakeWineServer&) = delete;

    // Everything asked for is in place.
    bool Ready() const { return ready_; }
    void Stop();

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// server-<dev>-<inode> of a prefix folder, as wineserver names its folder.
std::string ServerFolderFor(const std::filesystem::path& prefix);

} // namespace TestSupport
