// SPDX-License-Identifier: MIT
// Drops the page-cache pages of a benchmark's own files, so that the next run reads them
// from the disk: bench_dropcache <file or folder>... (folders with every file below them).
// Only these files' clean pages go (posix_fadvise POSIX_FADV_DONTNEED); the machine's
// other caches stay. The files should have been written back first (sync <files>).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

bool Drop(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code ec;
        if (!std::filesystem::is_directory(path, ec)) {
            ok = Drop(path) && ok;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
            if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
                ok = Drop(entry.path()) && ok;
        }
    }
    return ok ? 0 : 1;
}
