// SPDX-License-Identifier: MIT
#pragma once

// Wine prefixes where the managers keep them, below a temporary folder that stands in for
// the home: for the tests of discovery and of the programs that choose a prefix.

#include "tempdir.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace FakeHome {

inline constexpr std::string_view kHiveHeader
    = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
      "#arch=win64\n\n";

// The planner's Directories key with the three values it needs.
inline constexpr std::string_view kPlannerSection
    = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\Directories] 1797901470\n"
      "#time=1dd91b06639fb98\n"
      "\"Agency\"=\"C:\\\\Programme\\\\Plansmith\\\\Agency\"\n"
      "\"ImportUNI\"=\"C:\\\\Programme\\\\Plansmith\\\\Import\"\n"
      "\"PathName\"=\"C:\\\\Programme\\\\Plansmith\"\n\n";

// What the hive of a fresh prefix holds besides: a few of Wine's own keys.
inline constexpr std::string_view kWineSection = "[Control Panel\\\\Desktop] 1797901470\n"
                                                 "\"FontSmoothing\"=\"2\"\n\n"
                                                 "[Software\\\\Wine\\\\Drivers] 1797901470\n"
                                                 "\"Audio\"=\"pulse\"\n\n";

class THome final {
public:
    const std::filesystem::path& Root() const { return temp_.Path(); }

    // A prefix at relative (a folder name below the root) whose hive has the planner or not.
    std::filesystem::path Prefix(std::string_view relative, bool planner) const
    {
        std::string hive(kHiveHeader);
        hive += kWineSection;
        if (planner)
            hive += kPlannerSection;
        return Hive(relative, hive);
    }

    // A prefix with the given bytes as its user.reg.
    std::filesystem::path Hive(std::string_view relative, std::string_view bytes) const
    {
        temp_.Write(std::filesystem::path(relative) / "user.reg", bytes);
        std::filesystem::create_directories(Root() / relative / "drive_c");
        return Root() / relative;
    }

    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const
    {
        return temp_.Write(relative, bytes);
    }

    void Link(std::string_view target, std::string_view relative) const
    {
        std::filesystem::create_directories((Root() / relative).parent_path());
        std::filesystem::create_directory_symlink(target, Root() / relative);
    }

    void MakeDir(std::string_view relative) const { std::filesystem::create_directories(Root() / relative); }

    void MakeFifo(std::string_view relative) const
    {
        std::filesystem::create_directories((Root() / relative).parent_path());
        ::mkfifo((Root() / relative).c_str(), 0600);
    }

private:
    TestSupport::TTempDir temp_;
};

} // namespace FakeHome
