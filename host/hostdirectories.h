// SPDX-License-Identifier: MIT
#pragma once

// The planner's directories as its registry key records them.

#include "plannerkeys.h"

#include "wineprefix.h"

#include <filesystem>
#include <string>

namespace Host {

// Why a hive that exists gives no installation.
enum class THiveProblem {
    None,
    Unreadable, // it cannot be opened or read (SystemReason says why)
    ByteOrderMark, // it starts with a byte-order mark
    NulBytes, // it holds NUL bytes
    NotWineHeader, // its first line is not "WINE REGISTRY Version 2"
    Malformed, // anything else Wine would refuse to load
    ForeignArchitecture, // its "#arch=" differs from system.reg's: Wine would not load it
};

struct THostDirectories {
    std::string AgencyDir; // ends with a backslash once read
    std::string ImportDir; // ends with a backslash once read
    bool NoInstallation = true;
    // Set (with NoInstallation) when user.reg exists but cannot be read or parsed: it
    // may hold the planner's keys, so "no installation" alone would mislead.
    THiveProblem HiveProblem = THiveProblem::None;
    std::string HiveFile; // the hive's host path (UTF-8) when HiveProblem is set
    std::string SystemReason; // the system's words when HiveProblem is Unreadable
    // ForeignArchitecture: the architectures of user.reg and of system.reg ("win32").
    std::string HiveArch;
    std::string SystemArch;
};

// The "#arch=" a Wine hive file names before its first key, read from the file's start
// only; empty when it names none or cannot be read.
std::string HiveArchitecture(const std::filesystem::path& hive);

// Reads the planner's directories from the registry: key and the values "PathName",
// "ImportUNI" and "Agency" required; a value that is not text ends the reading with the
// installation counted as found.
THostDirectories ReadDirectories(const Platform::TWinePrefix& prefix);

} // namespace Host
