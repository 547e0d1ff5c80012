// SPDX-License-Identifier: MIT
// Arbitrary bytes as a script file: the first line is the item's block name, the rest
// the file. Runs the removal and the parser and checks what must hold for any input.
// Then the rest, cut at each 0x1E byte into up to four script files (one starting with
// '!' is made read-only), goes into two import folders, and the scan and the plain
// reference scan (removal/tests/referencescan.h) must leave the same lists, code and files.

#include "fileerror.h"
#include "fileops.h"
#include "referencescan.h"
#include "scriptparser.h"
#include "scriptscan.h"
#include "wineprefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// abort() works in builds with NDEBUG too, where assert would vanish, and libFuzzer reports it as
// a crash together with the input.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename TNames> void CheckNames(const TNames& names, std::size_t limit)
{
    for (const auto& name : names)
        Check(name.size() <= limit);
}

// A Wine prefix made once per process, removed at exit.
class TPrefix final {
public:
    TPrefix()
    {
        // mkdtemp writes the real folder name over the XXXXXX, so the pattern has to be a
        // modifiable string, and root_ is taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_directories(root_ / "drive_c");
        std::filesystem::create_directory_symlink("../drive_c", root_ / "dosdevices" / "c:");
    }
    ~TPrefix()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    TPrefix(const TPrefix&) = delete;
    TPrefix& operator=(const TPrefix&) = delete;

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// What one scan did, kept for comparison. Result stays empty when the scan threw an EFileError;
// Lists and Messages then still hold what was gathered before the throw.
struct TOutcome {
    std::optional<Removal::TScanResult> Result;
    std::string Error;
    int Messages = 0;
    Removal::TAssetLists Lists;
};

// Both scans run through here with the same kind of arguments. An EFileError counts as an outcome
// to compare; other exceptions pass through and end the run.
template <typename TScan>
TOutcome Scan(
    const Platform::TFileSystem& fileSystem, std::string_view dir, const std::string& blockName, TScan scan)
{
    TOutcome out;
    try {
        out.Result = scan(fileSystem, dir, blockName, out.Lists, [&out] { ++out.Messages; });
    } catch (const Platform::EFileError& e) {
        out.Error = e.File();
    }
    return out;
}

// Reads back the four names CompareScans may have written. A missing file still takes its slot, so
// the same index means the same file in both folders and a deletion shows up as a difference.
std::vector<std::string> Files(const std::filesystem::path& dir)
{
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        const auto file = dir / ("f{" + std::to_string(i) + "}.uni");
        std::error_code ec;
        files.push_back(
            std::filesystem::exists(file, ec) ? Platform::ReadFileBytes(file) : std::string("<gone>"));
    }
    return files;
}

// Writes identical script files into A and B, runs the reference scan on A and the fast one on B,
// then compares everything they left behind. Two folders are needed because a scan may change or
// delete the files it reads.
void CompareScans(std::string_view scripts, const std::string& blockName)
{
    // One prefix serves all inputs of the process, so both folders must be emptied before each
    // comparison.
    static const TPrefix prefix;
    const Platform::TFileSystem fileSystem { Platform::TWinePrefix(prefix.Root()) };
    const auto a = prefix.Root() / "drive_c" / "A";
    const auto b = prefix.Root() / "drive_c" / "B";
    for (const auto& dir : { a, b }) {
        std::error_code ec;
        // On the first input the folder does not exist yet; with the error code the iterator is
        // then simply at its end and the loop does nothing.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            ::chmod(entry.path().c_str(), S_IRUSR | S_IWUSR);
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
        std::string_view rest = scripts;
        for (int i = 0; i < 4 && !rest.empty(); ++i) {
            // "ab", 0x1E, "cd" gives f{0} with "ab" and f{1} with "cd". Without a separator substr
            // takes all that is left. A separator at the very end starts no further file, two in a
            // row make an empty one, and text after the fourth piece is dropped.
            const std::size_t cut = rest.find('\x1e');
            const std::string_view text = rest.substr(0, cut);
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            const auto file = dir / ("f{" + std::to_string(i) + "}.uni");
            // The temporary stream is closed at the end of this statement, so the bytes are in the
            // file before its mode changes and before a scan reads it.
            std::ofstream(file, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            if (!text.empty() && text.front() == '!')
                ::chmod(file.c_str(), S_IRUSR);
        }
    }
    const TOutcome reference = Scan(fileSystem, "C:\\A\\", blockName, Removal::Reference::ScanScripts);
    const TOutcome fast = Scan(fileSystem, "C:\\B\\", blockName, Removal::ScanScripts);
    Check(reference.Result == fast.Result);
    // Only whether a scan failed is compared, because the file names in Error lie in different
    // folders.
    Check(reference.Error.empty() == fast.Error.empty());
    Check(reference.Messages == fast.Messages);
    Check(reference.Lists.Surfaces == fast.Lists.Surfaces);
    Check(reference.Lists.Jpegs == fast.Lists.Jpegs);
    Check(reference.Lists.Bmps == fast.Lists.Bmps);
    Check(reference.Lists.Previews == fast.Lists.Previews);
    Check(Files(a) == Files(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = text.find('\n');
    // Without a newline lineEnd is npos, so the minimum is 64 and the name is the first 64 bytes
    // at most. A longer first line is cut for the name, but the script still starts after its
    // newline.
    const std::string blockName(text.substr(0, std::min<std::size_t>(lineEnd, 64)));
    const std::vector<std::string> original = Platform::SplitLines(
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1));
    const auto count = static_cast<std::int32_t>(original.size());
    const Platform::TTextLines originalText(original);

    // The parser on every header and on a few other lines.
    for (std::int32_t i = 0; i < count; ++i) {
        // Lines that are not headers are sampled at indices 0, 17, 34 and so on, so the parser
        // also starts at places where no block begins.
        if (!Removal::IsBlockHeader(original[i]) && i % 17 != 0)
            continue;
        Removal::TScriptBlock block;
        const std::int32_t end = Removal::ParseBlock(originalText, i, block);
        // The end is one past the block: it must move forward, or a caller stepping from block to
        // block would loop forever, and it may equal count when the block reaches the last line.
        Check(end > i && end <= count);
        Check(block.HeaderName.size() <= Removal::kMaxNameLength);
        CheckNames(block.SurfaceNames, Removal::kMaxNameLength);
        CheckNames(block.BmpNames, Removal::kMaxNameLength);
        CheckNames(block.JpegNames, Removal::kMaxNameLength);
    }

    // RemoveBlock works on a copy; original stays as it was for the comparisons below.
    Platform::TTextLines removed = originalText;
    Removal::TAssetLists lists;
    Removal::TRemainingNames remaining;
    // The index is looked up in the very lines RemoveBlock then edits, so it still fits them.
    const std::int32_t header = Removal::FindItemHeader(removed, blockName);
    const Removal::TRemoveResult removal
        = Removal::RemoveBlock(blockName, removed, lists, header, &remaining);
    const std::vector<std::string> lines = removed.Strings();
    const bool deleteScriptFile = removal.DeleteScriptFile;
    const bool linesChanged = removal.LinesChanged;

    // The two results exclude each other: either the whole file is to go or its lines have
    // changed.
    Check(!(deleteScriptFile && linesChanged));
    Check(lines.size() <= original.size());
    // The line count may drop only when a change is reported; this also makes original[i] valid in
    // the loop below.
    Check(linesChanged || lines.size() == original.size());
    Check(!deleteScriptFile || header >= 0);
    CheckNames(lists.Surfaces, Removal::kMaxNameLength);
    CheckNames(lists.Jpegs, Removal::kMaxNameLength);
    CheckNames(lists.Bmps, Removal::kMaxNameLength);
    CheckNames(lists.Previews, 7 + Removal::kMaxNameLength - 4);
    // What stays differs from the original only by TABs turned into blanks.
    if (!linesChanged)
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A differing line must have every TAB replaced: "a\tb\tc" may become "a b c", but not
            // "a b\tc".
            std::string expected = original[i];
            if (lines[i] != expected) {
                std::replace(expected.begin(), expected.end(), '\t', ' ');
                Check(lines[i] == expected);
            }
        }

    // With npos, lineEnd + 1 would wrap to 0 and the block name would be taken as script text.
    if (lineEnd != std::string_view::npos)
        CompareScans(text.substr(lineEnd + 1), blockName);

    // The blank removal on short texts against a plain erase.
    if (size < 512) {
        // The whole input is used here, first line and newlines included; "a  b" must come out as
        // "ab".
        std::string erased(text);
        std::erase(erased, ' ');
        Check(Removal::ReplaceAll(" ", "", text) == erased);
    }
    return 0;
}
