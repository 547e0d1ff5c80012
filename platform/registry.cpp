// SPDX-License-Identifier: MIT
#include "registry.h"
#include "atomicwrite.h"
#include "uniquefd.h"
#include "wineserverprobe.h"

#include "fileerror.h"
#include "fileops.h"
#include "hive.h"
#include "posixio.h"
#include "textutil.h"
#include "valuelines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <new>
#include <optional>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// Anonymous memory for a large read. Asking for huge pages keeps the page faults of a
// 20 MB buffer from costing more than the read itself.
class TAnonymousMemory final {
public:
    explicit TAnonymousMemory(std::size_t size)
        : size_(std::max<std::size_t>(size, 1))
    {
        void* at = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char*>(at);
        if (size_ >= (2u << 20))
            ::madvise(data_, size_, MADV_HUGEPAGE);
    }
    ~TAnonymousMemory() { ::munmap(data_, size_); }
    TAnonymousMemory(const TAnonymousMemory&) = delete;
    TAnonymousMemory& operator=(const TAnonymousMemory&) = delete;

    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_;
};

// What tells one state of a hive file from another without reading it.
struct THiveIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    struct timespec Modified { };
    // Any write sets it, and no program can set it back; only a writer looks at it (a read
    // scope trusts what it documents).
    struct timespec Changed { };

    explicit THiveIdentity(const struct stat& st)
        : Device(st.st_dev)
        , Inode(st.st_ino)
        , Size(st.st_size)
        , Modified(st.st_mtim)
        , Changed(st.st_ctim)
    {
    }

    bool operator==(const THiveIdentity& other) const
    {
        return Device == other.Device && Inode == other.Inode && Size == other.Size
            && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
    }
};

// For a writer: the same file, in the same state, not written to since.
bool Unchanged(const std::optional<THiveIdentity>& a, const std::optional<THiveIdentity>& b)
{
    return a && b && *a == *b && a->Changed.tv_sec == b->Changed.tv_sec
        && a->Changed.tv_nsec == b->Changed.tv_nsec;
}

std::optional<THiveIdentity> IdentityOf(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return THiveIdentity(st);
}

// The hive's bytes, read into memory of their own (never mapped from the file, which Wine
// may truncate and rewrite in place while we read).
class THiveBytes final {
public:
    explicit THiveBytes(const std::filesystem::path& file)
    {
        const std::string shown = file.string();
        TInputFile input = OpenInputFile(file, shown);
        memory_ = std::make_unique<TAnonymousMemory>(input.Size + 1);
        for (;;) {
            const ssize_t n = ReadUpTo(FdOf(input), memory_->Data() + size_, memory_->Size() - size_);
            if (n < 0)
                throw EFileError(shown, std::strerror(errno));
            size_ += static_cast<std::size_t>(n);
            if (size_ < memory_->Size())
                break;
            // The file grew while being read.
            if (size_ > kMaxInputFileSize)
                throw EFileError(shown, TooLargeReason());
            auto bigger = std::make_unique<TAnonymousMemory>(memory_->Size() * 2);
            std::memcpy(bigger->Data(), memory_->Data(), size_);
            memory_ = std::move(bigger);
        }
        struct stat st { };
        if (::fstat(FdOf(input), &st) == 0)
            identity_.emplace(st);
    }

    std::string_view View() const { return { memory_->Data(), size_ }; }
    // The file's state once read, from the descriptor the bytes came through; nothing
    // when it cannot be told.
    const std::optional<THiveIdentity>& Identity() const { return identity_; }

private:
    std::unique_ptr<TAnonymousMemory> memory_;
    std::size_t size_ = 0;
    std::optional<THiveIdentity> identity_;
};

// A hive file for a lookup, read a piece at a time; past kMaxInputFileSize (grown while
// being read, too) it is refused as ReadInputFile refuses it.
class TFileHiveReader final : public Hive::THiveReader {
public:
    TFileHiveReader(int fd, std::string shown)
        : fd_(fd)
        , shown_(std::move(shown))
    {
    }

    std::size_t Read(char* data, std::size_t size) override
    {
        const ssize_t n = ReadUpTo(fd_, data, size);
        if (n < 0)
            throw EFileError(shown_, std::strerror(errno));
        read_ += static_cast<std::size_t>(n);
        if (read_ > kMaxInputFileSize)
            throw EFileError(shown_, TooLargeReason());
        return static_cast<std::size_t>(n);
    }

private:
    int fd_;
    std::string shown_;
    std::size_t read_ = 0;
};

// The hive is written in place when it has several hard links, so every name keeps
// showing the same file (as Wine does); otherwise it is replaced atomically.
void WriteHive(const std::filesystem::path& hive, std::string_view bytes)
{
    const std::string shown = hive.string();
    struct stat st { };
    if (::stat(hive.c_str(), &st) != 0 || st.st_nlink <= 1) {
        AtomicWriteFile(hive, bytes, shown);
        return;
    }
    TUniqueFd fd(::open(hive.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw EFileError(shown, std::strerror(errno));
    // Opened at offset 0, so the one write loop writes the file from its start.
    if (!WriteAll(fd.Get(), bytes))
        throw EFileError(shown, std::strerror(errno));
    if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.Get()) != 0)
        throw EFileError(shown, std::strerror(errno));
    if (!fd.Close())
        throw EFileError(shown, std::strerror(errno));
}

// A lookup of one key over an open hive file, read a piece at a time from its start:
// State is the file's state when it did not change during the pass (nothing otherwise).
struct TFileLookup {
    Hive::TKeyLookup Lookup = Hive::TKeyLookup::NoKey;
    std::optional<THiveIdentity> State;
};

TFileLookup LookUpInFile(int fd, const std::string& shown, std::u16string_view key, Hive::TKeyValues& values)
{
    const auto before = IdentityOf(fd);
    TFileHiveReader reader(fd, shown);
    TFileLookup result;
    result.Lookup = Hive::FindKey(reader, key, values);
    const auto after = IdentityOf(fd);
    if (Unchanged(before, after))
        result.State = after;
    return result;
}

// Bytes [begin, end) of fd into out; false when the file ends before end or cannot be read.
bool ReadRange(int fd, std::size_t begin, std::size_t end, std::string& out)
{
    out.resize(end - begin);
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(begin + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The lines of the ranges, in the order given.
std::optional<std::string> LinesFromFile(int fd, std::span<const Hive::TByteRange> ranges)
{
    std::string lines;
    std::string range;
    for (const Hive::TByteRange& r : ranges) {
        if (!ReadRange(fd, r.Begin, r.End, range))
            return std::nullopt;
        lines += range;
    }
    return lines;
}

// The last key whose value lines were read for a deletion on this thread (the lines a
// restore bundle keeps): the deletion's opening of that key takes these values while the
// file is still in the state they were found in, instead of passing over it again.
struct TRecentLookup {
    std::filesystem::path Hive;
    std::u16string Key;
    THiveIdentity State;
    Hive::TKeyValues Values; // only what FindValue may find for ValueName
    std::string ValueName;
};

thread_local std::optional<TRecentLookup> tRecentLookup;

// The hive changed while it was being copied: the copy is dropped.
struct THiveChanged { };

// Copies bytes [begin, end) of from to to's offset through buffer, a piece at a time that
// stays in the processor's cache. (copy_file_range, which keeps the bytes in the kernel,
// was measured slower here: ext4 without reflinks splices page by page.)
void CopyRange(
    int from, int to, std::size_t begin, std::size_t end, std::string& buffer, const std::string& shown)
{
    buffer.resize(std::size_t { 128 } << 10);
    auto at = static_cast<off_t>(begin);
    std::size_t left = end - begin;
    while (left > 0) {
        const ssize_t n = ::pread(from, buffer.data(), std::min(left, buffer.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFileError(shown, std::strerror(errno));
        if (n == 0)
            throw THiveChanged {}; // shorter than it was
        if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            throw EFileError(shown, std::strerror(errno));
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

// A live server seen before the new hive was renamed into place: nothing was written.
struct TServerSeen { };

// The look for a live server that a deletion makes while it copies the hive, on a thread
// of its own: the copy is no change (its rename is), so the look only has to be answered
// before the rename. Without a thread to be had it is made at once.
class TServerLook final {
public:
    TServerLook(const TWinePrefix& prefix, const TServerLocations& locations)
    {
        try {
            answer_ = std::async(
                std::launch::async, [&prefix, &locations] { return WineServerRunning(prefix, locations); });
        } catch (const std::system_error&) {
            running_ = WineServerRunning(prefix, locations);
        }
    }

    // Waits for the answer the first time.
    bool Running()
    {
        if (answer_.valid())
            running_ = answer_.get();
        return running_;
    }

    // Raises TServerSeen while a server runs.
    void BeforeChange()
    {
        if (Running())
            throw TServerSeen {};
    }

private:
    std::future<bool> answer_; // waited for on destruction too
    bool running_ = false;
};

// Replaces the hive by a copy of the open file fd, in the state it had when the value
// named name was found there, without the value's line ranges: the old bytes copied as
// they stand, never held in memory whole. The cut needs no parse of the result (see
// Hive::IsValueCut); false, with nothing written, when a range no longer holds the value's
// lines or the file changed meanwhile.
bool WriteHiveWithout(const std::filesystem::path& hive, int fd, const THiveIdentity& state,
    std::span<const Hive::TByteRange> lines, std::u16string_view name, TServerLook* look)
{
    const std::string shown = hive.string();
    std::vector<Hive::TByteRange> ranges(lines.begin(), lines.end());
    std::sort(ranges.begin(), ranges.end(),
        [](const Hive::TByteRange& a, const Hive::TByteRange& b) { return a.Begin < b.Begin; });
    const auto size = static_cast<std::size_t>(state.Size);
    std::size_t kept = 0;
    std::string cut;
    for (const Hive::TByteRange& range : ranges) {
        if (range.Begin == 0 || range.Begin < kept || range.End <= range.Begin || range.End > size)
            return false;
        if (!ReadRange(fd, range.Begin - 1, range.End, cut)
            || !Hive::IsValueCut(cut, range.End == size, name))
            return false;
        kept = range.End;
    }
    std::string buffer;
    try {
        AtomicWriteFileWith(
            hive,
            [&](int to) {
                std::size_t pos = 0;
                for (const Hive::TByteRange& range : ranges) {
                    CopyRange(fd, to, pos, range.Begin, buffer, shown);
                    pos = range.End;
                }
                CopyRange(fd, to, pos, size, buffer, shown);
                // What was copied is what the lookup saw only while the file stayed as it was.
                if (!Unchanged(IdentityOf(fd), state))
                    throw THiveChanged {};
                if (look)
                    look->BeforeChange();
            },
            shown);
    } catch (const THiveChanged&) {
        return false;
    }
    return true;
}

struct TMatch {
    int Index = -1;
    bool Ambiguous = false;
};

// The exact name first; otherwise a name that only reads as the one asked for because
// CP1252 lacks some of its characters, when no other value reads the same.
TMatch FindValue(const Hive::TKeyValues& values, std::string_view name, std::size_t* next = nullptr)
{
    // A name of usual length is converted on the stack: one lookup per value read.
    char16_t units[64];
    std::u16string longName;
    std::u16string_view wanted;
    if (name.size() <= std::size(units)) {
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto byte = static_cast<unsigned char>(name[i]);
            units[i] = static_cast<char16_t>(byte < 0x80 ? byte : Cp1252ToUnicode(byte));
        }
        wanted = std::u16string_view(units, name.size());
    } else {
        longName = Cp1252ToUtf16(name);
        wanted = longName;
    }
    // Names are mostly read in the key's order: the value after the one found last is
    // tried first (names are unique ignoring case, so it is the one Find would give).
    std::u16string candidate;
    if (next && *next < values.Size()) {
        values.NameOf(*next, candidate);
        if (Hive::NamesEqual(candidate, wanted)) {
            const auto index = static_cast<int>((*next)++);
            return { index, false };
        }
    }
    if (const int exact = values.Find(wanted); exact >= 0) {
        if (next)
            *next = static_cast<std::size_t>(exact) + 1;
        return { exact, false };
    }
    const std::u16string folded = Hive::FoldCase(wanted);
    TMatch match;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        values.NameOf(i, candidate);
        bool lossless = true;
        const std::string shown = Utf16ToCp1252(candidate, &lossless);
        if (lossless || Hive::FoldCase(Cp1252ToUtf16(shown)) != folded)
            continue;
        if (match.Index >= 0)
            match.Ambiguous = true;
        else
            match.Index = static_cast<int>(i);
    }
    return match;
}

// Whether every unit of name has a CP1252 character.
bool LosslessInCp1252(std::u16string_view name)
{
    for (const char16_t unit : name)
        if (unit >= 0x80) {
            bool lossless = true;
            Utf16ToCp1252(name, &lossless);
            return lossless;
        }
    return true;
}

// Makes a lookup into values keep only what FindValue may find for name: the values
// named so ignoring case, and those whose names read with '?' in CP1252.
void KeepOnlyFor(Hive::TKeyValues& values, std::string_view name)
{
    // A name of ASCII alone is never read with '?': it is wanted exactly when it is name.
    const std::u16string wanted = Cp1252ToUtf16(name);
    values.KeepOnly(
        [wanted](std::u16string_view candidate) {
            return Hive::NamesEqual(candidate, wanted) || !LosslessInCp1252(candidate);
        },
        wanted);
}

// A string value's text in CP1252, as Utf16ToCp1252(Hive::StringData(data)) gives it, in
// one pass while no unit is half of a surrogate pair.
std::string StringDataToCp1252(std::string_view data)
{
    std::string text(data.size() / 2, '\0');
    std::size_t length = 0;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data.size() - i >= 8) {
            const std::size_t plain
                = AsciiUnitsToBytes(data.data() + i, (data.size() - i) / 2, text.data() + length);
            i += 2 * plain;
            length += plain;
            if (i + 1 >= data.size())
                break;
        }
        const auto unit = static_cast<char16_t>(
            static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
        if (unit == 0)
            break;
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            text[length++] = static_cast<char>(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return Utf16ToCp1252(Hive::StringData(data));
        const auto byte = UnicodeToCp1252(unit);
        text[length++] = byte ? static_cast<char>(*byte) : kReplacementChar;
    }
    text.resize(length);
    return text;
}

} // namespace

bool RegistryPresent(const TWinePrefix& prefix)
{
    return HostFileExists(prefix.UserHive(), TExistence::Entry);
}

void CheckHiveWritable(const TWinePrefix& prefix)
{
    const auto hive = prefix.UserHive();
    const std::string shown = hive.string();
    std::error_code ec;
    // A link is kept and its target replaced, so the target's folder must take the file.
    const auto target = std::filesystem::canonical(hive, ec);
    if (ec)
        return;
    TUniqueFd fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st { };
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0)
        throw EFileError(shown, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw EFileError(shown, "not a regular file");
    const auto dir = target.parent_path();
    // A hive with several hard links is rewritten in place; otherwise a new file replaces it.
    if (st.st_nlink <= 1 && ::access(dir.c_str(), W_OK | X_OK) != 0)
        throw EFileError(shown, "its folder " + dir.string() + " cannot be written: " + std::strerror(errno));
    struct statvfs fs { };
    if (::fstatvfs(fd.Get(), &fs) == 0
        && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize
            < static_cast<unsigned long long>(st.st_size))
        throw EFileError(shown, std::strerror(ENOSPC));
}

namespace {

// ReadValueLines from a reading of the whole file, for a file that changed while it was
// passed over.
std::optional<std::string> ReadValueLinesWhole(
    const std::filesystem::path& hive, std::u16string_view key, std::string_view valueName)
{
    const THiveBytes bytes(hive);
    Hive::TKeyValues values;
    KeepOnlyFor(values, valueName);
    if (Hive::FindKey(bytes.View(), key, values) != Hive::TKeyLookup::Found)
        return std::nullopt;
    const TMatch match = FindValue(values, valueName);
    if (match.Index < 0 || match.Ambiguous)
        return std::nullopt;
    std::string lines;
    for (const Hive::TByteRange& range : values.LinesOf(static_cast<std::size_t>(match.Index)))
        lines += bytes.View().substr(range.Begin, range.End - range.Begin);
    return lines;
}

} // namespace

std::optional<std::string> ReadValueLines(
    const TWinePrefix& prefix, std::string_view key, std::string_view valueName)
{
    tRecentLookup.reset();
    const auto hive = prefix.UserHive();
    if (!HostFileExists(hive, TExistence::Entry))
        return std::nullopt;
    const std::string shown = hive.string();
    const std::u16string path = Cp1252ToUtf16(key);
    // A piece at a time, and only the value's lines read again: memory holds neither the
    // file nor a copy of it.
    TInputFile input = OpenInputFile(hive, shown);
    Hive::TKeyValues values;
    KeepOnlyFor(values, valueName);
    const TFileLookup lookup = LookUpInFile(FdOf(input), shown, path, values);
    if (!lookup.State)
        return ReadValueLinesWhole(hive, path, valueName);
    if (lookup.Lookup != Hive::TKeyLookup::Found)
        return std::nullopt;
    const TMatch match = FindValue(values, valueName);
    if (match.Index < 0 || match.Ambiguous)
        return std::nullopt;
    const auto lines = LinesFromFile(FdOf(input), values.LinesOf(static_cast<std::size_t>(match.Index)));
    if (!lines || !Unchanged(IdentityOf(FdOf(input)), lookup.State))
        return ReadValueLinesWhole(hive, path, valueName);
    tRecentLookup.emplace(
        TRecentLookup { hive, path, *lookup.State, std::move(values), std::string(valueName) });
    return lines;
}

std::optional<std::string> CurrentLinesOfValue(
    const TWinePrefix& prefix, std::string_view key, std::string_view lines)
{
    const auto name = Hive::ValueLineName(lines);
    const auto hive = prefix.UserHive();
    if (!name || !HostFileExists(hive, TExistence::Entry))
        return std::nullopt;
    const THiveBytes bytes(hive);
    Hive::TKeyValues values;
    values.KeepOnly([&](std::u16string_view candidate) { return Hive::NamesEqual(candidate, *name); });
    if (Hive::FindKey(bytes.View(), Cp1252ToUtf16(key), values) != Hive::TKeyLookup::Found)
        return std::nullopt;
    const int index = values.Find(*name);
    if (index < 0)
        return std::nullopt;
    std::string current;
    for (const Hive::TByteRange& range : values.LinesOf(static_cast<std::size_t>(index)))
        current += bytes.View().substr(range.Begin, range.End - range.Begin);
    return current;
}

void InsertValueLines(const TWinePrefix& prefix, std::string_view key, std::string_view lines,
    const TServerLocations& locations)
{
    const auto hive = prefix.UserHive();
    if (WineServerRunning(prefix, locations))
        throw ERegistryError("Wine is running for " + prefix.Root().string());
    if (!HostFileExists(hive, TExistence::Entry))
        throw EFileError(hive.string(), std::strerror(ENOENT));
    const THiveBytes bytes(hive);
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    const auto restored = Hive::WithValueLines(bytes.View(), Cp1252ToUtf16(key), lines, now);
    if (!restored)
        throw ERegistryError("The value cannot be put back into " + hive.string());
    WriteHive(hive, *restored);
}

struct THiveReadScope::TSnapshot {
    // The reading the openings of other keys share.
    std::filesystem::path Hive;
    std::unique_ptr<const THiveBytes> Bytes;
    // The scope's keys, what the last pass over FoundHive found of each, and the file's
    // state that pass read (none when it could not be told).
    std::vector<std::u16string> Keys;
    std::filesystem::path FoundHive;
    std::optional<THiveIdentity> FoundIdentity;
    std::vector<Hive::TKeyValues> Found;
    std::vector<Hive::TKeyLookup> Lookups;
    std::vector<bool> Taken;
};

namespace {

thread_local THiveReadScope::TSnapshot* tReadSnapshot = nullptr;

// Whether hive is the file read before as read (its state then: identity), as far as its
// device, inode, size and modification time tell.
bool StillAsRead(const std::filesystem::path& hive, const std::filesystem::path& read,
    const std::optional<THiveIdentity>& identity)
{
    struct stat st { };
    return identity && hive == read && ::stat(hive.c_str(), &st) == 0 && THiveIdentity(st) == *identity;
}

// A read-only opening's hive within a scope: the scope's bytes while the file is as they
// were read, otherwise a fresh reading that the scope keeps.
const THiveBytes& ScopeHive(THiveReadScope::TSnapshot& snapshot, const std::filesystem::path& hive)
{
    if (snapshot.Bytes && StillAsRead(hive, snapshot.Hive, snapshot.Bytes->Identity()))
        return *snapshot.Bytes;
    // The old bytes go before the new ones are read, so a scope never holds two hives.
    snapshot.Bytes.reset();
    snapshot.Hive = hive;
    snapshot.Bytes = std::make_unique<const THiveBytes>(hive);
    return *snapshot.Bytes;
}

// Looks all the scope's keys up in one pass over the hive, read a piece at a time.
void PassOverScopeKeys(THiveReadScope::TSnapshot& snapshot, const std::filesystem::path& hive)
{
    snapshot.FoundIdentity.reset();
    snapshot.Found.clear();
    snapshot.Lookups.clear();
    snapshot.Taken.clear();
    const std::string shown = hive.string();
    TInputFile input = OpenInputFile(hive, shown);
    TFileHiveReader reader(FdOf(input), shown);
    std::vector<Hive::TKeyValues> found(snapshot.Keys.size());
    std::vector<Hive::TKeyLookup> lookups = Hive::FindKeys(reader, snapshot.Keys, found);
    snapshot.FoundHive = hive;
    snapshot.Found = std::move(found);
    snapshot.Lookups = std::move(lookups);
    snapshot.Taken.assign(snapshot.Keys.size(), false);
    // Set last: an identity stands for a complete pass.
    struct stat st { };
    if (::fstat(FdOf(input), &st) == 0)
        snapshot.FoundIdentity.emplace(st);
}

// When path is one of the scope's keys: what a pass over the hive as it is now found of
// it, its values moved to values. The last pass serves while the file is unchanged and the
// key not taken from it yet; otherwise the hive is passed over anew.
std::optional<Hive::TKeyLookup> TakeFound(THiveReadScope::TSnapshot& snapshot,
    const std::filesystem::path& hive, std::u16string_view path, Hive::TKeyValues& values)
{
    const auto key = std::find(snapshot.Keys.begin(), snapshot.Keys.end(), path);
    if (key == snapshot.Keys.end())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(key - snapshot.Keys.begin());
    // Without an identity there is no complete pass to take from (Taken is looked at only
    // with one).
    if (!StillAsRead(hive, snapshot.FoundHive, snapshot.FoundIdentity) || snapshot.Taken[index])
        PassOverScopeKeys(snapshot, hive);
    snapshot.Taken[index] = true;
    values = std::move(snapshot.Found[index]);
    return snapshot.Lookups[index];
}

} // namespace

THiveReadScope::THiveReadScope()
    : THiveReadScope(std::vector<std::string> {})
{
}

THiveReadScope::THiveReadScope(std::vector<std::string> keys)
{
    if (!tReadSnapshot) {
        snapshot_ = std::make_unique<TSnapshot>();
        for (const std::string& key : keys)
            snapshot_->Keys.push_back(Cp1252ToUtf16(key));
        tReadSnapshot = snapshot_.get();
    }
}

THiveReadScope::~THiveReadScope()
{
    if (snapshot_)
        tReadSnapshot = nullptr;
}

struct TRegistry::TImpl {
    TImpl(TWinePrefix prefix, TServerLocations serverLocations)
        : Prefix(std::move(prefix))
        , ServerLocations(std::move(serverLocations))
    {
    }

    TWinePrefix Prefix;
    TServerLocations ServerLocations;
    bool Open = false;
    bool Writable = false;
    std::u16string KeyPath;
    Hive::TKeyValues Values;
    // Where ReadString looks first: the value after the one it read last.
    std::size_t NextRead = 0;
    TRegistryFailure Failure = TRegistryFailure::None;
    // For an opening for changing: the file's state Values were found in, when it did not
    // change during the lookup.
    std::optional<THiveIdentity> State;
    // The key as opened, and for an opening of one value its name: Values then hold only
    // what FindValue may find for it.
    std::string Key;
    std::optional<std::string> Only;

    // lookForServer: false when the caller has just looked for a live server itself.
    bool OpenKey(std::string_view key, bool writable, std::optional<std::string_view> only = std::nullopt,
        bool lookForServer = true)
    {
        Close();
        Failure = TRegistryFailure::None;
        Values.KeepOnly(nullptr);
        if (only)
            KeepOnlyFor(Values, *only);
        if (writable && lookForServer && WineServerRunning(Prefix, ServerLocations)) {
            Failure = TRegistryFailure::HostRunning;
            return false;
        }
        const auto hive = Prefix.UserHive();
        if (!HostFileExists(hive, TExistence::Entry)) {
            Failure = TRegistryFailure::NoHive;
            return false;
        }
        const std::u16string path = Cp1252ToUtf16(key);
        std::optional<std::string> onlyName;
        if (only)
            onlyName.emplace(*only);
        Hive::TKeyLookup lookup = Hive::TKeyLookup::NoKey;
        try {
            if (!writable && tReadSnapshot && !only) {
                if (const auto found = TakeFound(*tReadSnapshot, hive, path, Values))
                    lookup = *found;
                else
                    lookup = Hive::FindKey(ScopeHive(*tReadSnapshot, hive).View(), path, Values);
            } else {
                // Read afresh, a piece at a time: memory holds the key's sections, not
                // the whole file.
                const std::string shown = hive.string();
                TInputFile input = OpenInputFile(hive, shown);
                std::optional<TRecentLookup> recent = std::exchange(tRecentLookup, std::nullopt);
                const auto now = writable ? IdentityOf(FdOf(input)) : std::nullopt;
                if (recent && recent->Hive == hive && recent->Key == path && Unchanged(recent->State, now)) {
                    // The values the lines of a restore bundle were just read from.
                    Values = std::move(recent->Values);
                    State = recent->State;
                    onlyName = std::move(recent->ValueName);
                    lookup = Hive::TKeyLookup::Found;
                } else if (writable) {
                    const TFileLookup found = LookUpInFile(FdOf(input), shown, path, Values);
                    lookup = found.Lookup;
                    State = found.State;
                } else {
                    TFileHiveReader reader(FdOf(input), shown);
                    lookup = Hive::FindKey(reader, path, Values);
                }
            }
        } catch (const EFileError&) {
            Values.Clear();
            Failure = TRegistryFailure::Unreadable;
            return false;
        }
        switch (lookup) {
        case Hive::TKeyLookup::Unparseable:
            Failure = TRegistryFailure::Unparseable;
            return false;
        case Hive::TKeyLookup::NoKey:
            Failure = TRegistryFailure::NoKey;
            return false;
        case Hive::TKeyLookup::Found:
            break;
        }
        Open = true;
        Writable = writable;
        KeyPath = path;
        Key = key;
        Only = std::move(onlyName);
        return true;
    }

    // Whether Values answer for name as a reading of every value would; false when they
    // were read for another one.
    bool Holds(std::string_view name) const
    {
        return !Only || Hive::NamesEqual(Cp1252ToUtf16(name), Cp1252ToUtf16(*Only));
    }

    // Reads every value of the open key when the opening read only one (other than name).
    void HoldAll(std::string_view name = {})
    {
        if (Open && Only && (name.empty() || !Holds(name))) {
            const std::string key = Key;
            OpenKey(key, Writable);
        }
    }

    // DeleteValue on the open key once no server was seen, or, with look, while look
    // finds out (TServerSeen when it sees one).
    bool DeleteOpenValue(std::string_view name, TServerLook* look = nullptr);

    void Close()
    {
        Open = false;
        Writable = false;
        KeyPath.clear();
        Values.Clear();
        NextRead = 0;
        State.reset();
        Key.clear();
        Only.reset();
    }
};

TRegistry::TRegistry(TWinePrefix prefix, TServerLocations serverLocations)
    : impl_(std::make_unique<TImpl>(std::move(prefix), std::move(serverLocations)))
{
}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKeyReadOnly(std::string_view key)
{
    return impl_->OpenKey(key, false);
}

bool TRegistry::OpenKeyReadOnly(std::string_view key, std::string_view valueName)
{
    return impl_->OpenKey(key, false, valueName);
}

bool TRegistry::OpenKey(std::string_view key)
{
    return impl_->OpenKey(key, true);
}

void TRegistry::CloseKey()
{
    impl_->Close();
}

TRegistryFailure TRegistry::LastFailure() const
{
    return impl_->Failure;
}

bool TRegistry::ValueExists(std::string_view name) const
{
    impl_->HoldAll(name);
    return impl_->Open && FindValue(impl_->Values, name).Index >= 0;
}

std::string TRegistry::ReadString(std::string_view name) const
{
    if (!impl_->Open)
        throw ERegistryError("No registry key is open to read \"" + std::string(name) + "\"");
    impl_->HoldAll(name);
    if (!impl_->Open)
        throw ERegistryError("No registry key is open to read \"" + std::string(name) + "\"");
    const TMatch match = FindValue(impl_->Values, name, &impl_->NextRead);
    if (match.Index < 0)
        return {};
    Hive::TParsedValue value;
    impl_->Values.Decode(static_cast<std::size_t>(match.Index), value);
    // No data reads as empty text whatever the type, as for a line Wine could not parse.
    if (value.Bytes.empty())
        return {};
    if (value.Type != Hive::kRegSz && value.Type != Hive::kRegExpandSz)
        throw ERegistryError("Invalid data type for \"" + std::string(name) + "\"");
    return StringDataToCp1252(value.Bytes);
}

namespace {

// Whether name, shown in CP1252 as shown, finds its own value when looked up by that:
// every unit has a character, and the characters give the units back.
bool FoundByShownName(std::u16string_view name, const std::string& shown, bool lossless)
{
    if (!lossless)
        return false;
    for (const char16_t unit : name)
        if (unit >= 0x80)
            return Cp1252ToUtf16(shown) == name;
    return true;
}

} // namespace

void TRegistry::ReadStrings(
    const std::function<void(std::string_view name, std::string_view text)>& visit) const
{
    impl_->HoldAll();
    if (!impl_->Open)
        return;
    const Hive::TKeyValues& values = impl_->Values;
    Hive::TParsedValue value;
    std::string text;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        values.Decode(i, value);
        bool lossless = true;
        const std::string name = Utf16ToCp1252(value.Name, &lossless);
        if (!FoundByShownName(value.Name, name, lossless)) {
            // A name that reads as another: the value ReadString finds by what it reads.
            try {
                text = ReadString(name);
            } catch (const ERegistryError&) {
                continue;
            }
            visit(name, text);
            continue;
        }
        if (value.Bytes.empty()) {
            visit(name, {});
            continue;
        }
        if (value.Type != Hive::kRegSz && value.Type != Hive::kRegExpandSz)
            continue;
        text = StringDataToCp1252(value.Bytes);
        visit(name, text);
    }
}

void TRegistry::TakeStrings(const std::function<void(std::string_view name, std::string_view text)>& visit)
{
    impl_->HoldAll();
    if (!impl_->Open)
        return;
    Hive::TKeyValues& values = impl_->Values;
    // Names that read as another's are read first, while every value is there to find.
    std::vector<std::pair<std::size_t, std::optional<std::string>>> others;
    std::u16string stored;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        values.NameOf(i, stored);
        bool lossless = true;
        const std::string name = Utf16ToCp1252(stored, &lossless);
        if (FoundByShownName(stored, name, lossless))
            continue;
        try {
            others.emplace_back(i, ReadString(name));
        } catch (const ERegistryError&) {
            others.emplace_back(i, std::nullopt);
        }
    }
    Hive::TParsedValue value;
    std::string text;
    for (std::size_t i = values.Size(); i-- > 0;) {
        values.Decode(i, value);
        const std::string name = Utf16ToCp1252(value.Name);
        if (!others.empty() && others.back().first == i) {
            if (others.back().second)
                visit(name, *others.back().second);
            others.pop_back();
        } else if (value.Bytes.empty()) {
            visit(name, {});
        } else if (value.Type == Hive::kRegSz || value.Type == Hive::kRegExpandSz) {
            text = StringDataToCp1252(value.Bytes);
            visit(name, text);
        }
        values.DropFrom(i);
    }
    impl_->Close();
}

std::optional<std::string> TRegistry::StoredName(std::string_view name) const
{
    impl_->HoldAll(name);
    if (!impl_->Open)
        return std::nullopt;
    const TMatch match = FindValue(impl_->Values, name);
    if (match.Index < 0 || match.Ambiguous)
        return std::nullopt;
    std::u16string stored;
    impl_->Values.NameOf(static_cast<std::size_t>(match.Index), stored);
    return Utf16ToCp1252(stored);
}

void TRegistry::GetValueNames(std::vector<std::string>& names) const
{
    if (!impl_->Open)
        return;
    impl_->HoldAll();
    names.reserve(names.size() + impl_->Values.Size());
    std::u16string name;
    for (std::size_t i = 0; i < impl_->Values.Size(); ++i) {
        impl_->Values.NameOf(i, name);
        names.push_back(Utf16ToCp1252(name));
    }
}

bool TRegistry::DeleteValue(std::string_view name)
{
    TImpl& impl = *impl_;
    if (!impl.Open || !impl.Writable)
        return false;
    if (WineServerRunning(impl.Prefix, impl.ServerLocations)) {
        impl.Failure = TRegistryFailure::HostRunning;
        return false;
    }
    return impl.DeleteOpenValue(name);
}

bool TRegistry::DeleteValueOfKey(std::string_view key, std::string_view name)
{
    TImpl& impl = *impl_;
    impl.Close();
    // The look runs beside the opening and the copy; its answer stands first, as if it had
    // been made before them: a live server is reported whatever else failed.
    TServerLook look(impl.Prefix, impl.ServerLocations);
    bool removed = false;
    try {
        removed = impl.OpenKey(key, true, std::nullopt, false) && impl.DeleteOpenValue(name, &look);
    } catch (const TServerSeen&) {
    } catch (...) {
        if (!look.Running())
            throw;
    }
    if (look.Running()) {
        impl.Close();
        impl.Failure = TRegistryFailure::HostRunning;
        return false;
    }
    return removed;
}

bool TRegistry::TImpl::DeleteOpenValue(std::string_view name, TServerLook* look)
{
    TImpl& impl = *this;
    const auto hive = impl.Prefix.UserHive();
    if (!HostFileExists(hive, TExistence::Entry))
        return false;
    // The file as it is now, not as it was at opening: another program may have saved it.
    // A hive with one name is replaced by a copy without the value's lines, made from the
    // file as looked up; one with several hard links is rewritten in place below, from a
    // reading of it kept whole.
    {
        const std::string shown = hive.string();
        TInputFile input = OpenInputFile(hive, shown);
        const int fd = FdOf(input);
        struct stat st { };
        if (::fstat(fd, &st) == 0 && st.st_nlink <= 1) {
            const THiveIdentity state(st);
            // Values read for another name cannot tell this one's lines.
            if (!impl.Holds(name))
                impl.State.reset();
            if (!Unchanged(impl.State, state)) {
                Hive::TKeyValues current;
                const TFileLookup lookup = LookUpInFile(fd, shown, impl.KeyPath, current);
                impl.State.reset();
                if (Unchanged(lookup.State, state)) {
                    if (lookup.Lookup != Hive::TKeyLookup::Found)
                        return false;
                    impl.Values = std::move(current);
                    impl.Only.reset();
                    impl.State = lookup.State;
                }
            }
            if (impl.State) {
                const TMatch match = FindValue(impl.Values, name);
                if (match.Index < 0 || match.Ambiguous)
                    return false;
                const auto index = static_cast<std::size_t>(match.Index);
                const Hive::TValue value = impl.Values.Values()[index];
                if (WriteHiveWithout(hive, fd, state, value.Lines, value.Name, look)) {
                    impl.Values.Erase(index);
                    impl.State.reset();
                    return true;
                }
            }
        }
    }
    impl.State.reset();
    const THiveBytes hiveBytes(hive);
    const std::string_view bytes = hiveBytes.View();
    Hive::TKeyValues current;
    if (Hive::FindKey(bytes, impl.KeyPath, current) != Hive::TKeyLookup::Found)
        return false;
    impl.Values = std::move(current);
    impl.Only.reset();
    const TMatch match = FindValue(impl.Values, name);
    if (match.Index < 0 || match.Ambiguous)
        return false;
    const auto index = static_cast<std::size_t>(match.Index);
    const std::vector<Hive::TByteRange> lines = impl.Values.LinesOf(index);
    const std::string without = Hive::WithoutRanges(bytes, { lines.begin(), lines.end() });
    if (look)
        look->BeforeChange();
    WriteHive(hive, without);
    impl.Values.Erase(index);
    return true;
}

} // namespace Platform
