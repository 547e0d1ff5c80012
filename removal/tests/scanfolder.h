// SPDX-License-Identifier: MIT
#pragma once

// Generated import folders for comparing the two script scans: script files of random
// blocks drawn from shared pools of item, texture and surface names, in many spellings.

#include "prefixfixture.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace TestSupport {

struct TScanFile {
    enum class TKind { File, ReadOnlyFile, Directory, BrokenLink };
    std::string Name; // below C:\Import
    std::string Bytes;
    TKind Kind = TKind::File;
};

class TScanFolder final {
public:
    std::vector<TScanFile> Files;
    std::vector<std::string> Items; // block names to delete, as the registry would give them
    std::vector<std::string> Used; // the names headers carry, once per header

    // Writes every entry below C:\Import of fx, in the order of Files.
    void WriteInto(const TPrefixFixture& fx) const;
    std::string PickItem(std::mt19937& random) const;
};

TScanFolder GenerateScanFolder(std::mt19937& random, int files);

// Entry names of C:\Import in the order the directory lists them.
std::vector<std::string> Enumerated(const TPrefixFixture& fx);

// Every entry below C:\Import: its bytes, "<dir>" for a folder, "<link>" for a link.
std::map<std::string, std::string> Contents(const TPrefixFixture& fx);

} // namespace TestSupport
