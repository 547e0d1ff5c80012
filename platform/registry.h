// SPDX-License-Identifier: MIT
#pragma once

// Access to the current user's registry branch, kept by Wine in <prefix>/user.reg.
// Each use reads the file; a value deletion writes it back atomically. Nothing is cached
// between uses.

#include "wineprefix.h"
#include "wineserverprobe.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Reading a value that is not text, and the like: the caller handles it.
class ERegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the last OpenKey / OpenKeyReadOnly failed.
enum class TRegistryFailure {
    None,
    NoHive, // user.reg missing
    Unreadable, // user.reg cannot be read
    Unparseable, // not a Wine registry file
    NoKey, // the key does not exist
    HostRunning, // a wineserver runs for the prefix: Wine would overwrite any change
};

// Raises EFileError naming the hive when <prefix>/user.reg exists but could not be
// rewritten now: it cannot be opened for writing, its folder cannot take the new file, or
// the disk has less room than the file needs. A missing hive passes (nothing to write).
void CheckHiveWritable(const TWinePrefix& prefix);

// Whether the host's registry is there to take a value back: on Linux the hive file
// <prefix>/user.reg exists; on Windows HKEY_CURRENT_USER always is.
bool RegistryPresent(const TWinePrefix& prefix);

// The exact lines of a value in user.reg as they stand now (continuation lines included;
// every occurrence, in file order), found as DeleteValue finds it. Nothing when the hive,
// key or value is missing, the name is ambiguous or the hive cannot be parsed. The key's
// values stay with the thread for the next opening of that key for changing, which takes
// them while the file is unchanged (a deletion keeps the lines, then deletes the value).
std::optional<std::string> ReadValueLines(
    const TWinePrefix& prefix, std::string_view key, std::string_view valueName);

// The lines the value named by lines' first line has now, found by that exact name (case
// ignored); nothing when it is not there or the hive cannot be read.
std::optional<std::string> CurrentLinesOfValue(
    const TWinePrefix& prefix, std::string_view key, std::string_view lines);

// Puts a value's lines (as ReadValueLines gave them) back into user.reg at the place
// Wine's sorted order puts them, every other byte kept; the key's section is made when it
// is gone. Raises ERegistryError when the hive is missing or cannot be parsed, the value
// is already there, or a wineserver runs; EFileError when it cannot be read or written.
void InsertValueLines(const TWinePrefix& prefix, std::string_view key, std::string_view lines,
    const TServerLocations& locations = TServerLocations::FromEnvironment());

// One start-up reads several keys of the same hive. While an object of this class lives,
// the read-only openings (TRegistry::OpenKeyReadOnly) on its thread share one reading of
// a hive file, reused for as long as the file's device, inode, size and modification time
// stay the same and read afresh as soon as any of them differs. Openings for changing,
// deletions and every other writer never use a scope's reading. Scopes nest; the
// outermost one holds the bytes, which go when it ends.
//
// A scope given the keys its openings will read (paths below the branch, as
// OpenKeyReadOnly takes them exactly) finds them all in one pass over the hive, read a
// piece at a time as outside a scope. An opening of one of them takes what that pass
// found while the file's device, inode, size and modification time are those the pass
// read; one after a change, or of a key already taken, passes over the file anew. The
// keys of a nested scope are not looked at.
class THiveReadScope final {
public:
    THiveReadScope();
    explicit THiveReadScope(std::vector<std::string> keys);
    ~THiveReadScope();
    THiveReadScope(const THiveReadScope&) = delete;
    THiveReadScope& operator=(const THiveReadScope&) = delete;

    struct TSnapshot;

private:
    std::unique_ptr<TSnapshot> snapshot_; // empty in a nested scope
};

// A registry accessor rooted at HKEY_CURRENT_USER, with at most one key open at a time.
// The destructor closes the key. Key paths are below the branch ("Software\a\b"), names
// CP1252 and compared ignoring case as Wine compares them (Unicode, unit by unit).
//
// A name that Wine holds with characters CP1252 lacks reads with '?' in their place. Such
// a name is found again by what it reads as, unless another value of the key reads the
// same: then it can be tested and read, but DeleteValue leaves both alone rather than
// guess.
class TRegistry final {
public:
    explicit TRegistry(
        TWinePrefix prefix, TServerLocations serverLocations = TServerLocations::FromEnvironment());
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens a key for reading; false when it does not exist. Never creates anything.
    bool OpenKeyReadOnly(std::string_view key);
    // OpenKeyReadOnly for reading the value named valueName: a large key is read without
    // room for its other values. Asking for another value reads the key again, whole.
    bool OpenKeyReadOnly(std::string_view key, std::string_view valueName);
    // Opens a key for changing; false when it does not exist or while a wineserver runs
    // for the prefix. Never creates anything.
    bool OpenKey(std::string_view key);
    void CloseKey();

    TRegistryFailure LastFailure() const;

    // On the open key (no key open: false / nothing / ERegistryError).
    bool ValueExists(std::string_view name) const;
    // REG_SZ and REG_EXPAND_SZ (unexpanded), up to the first NUL; a value without data
    // reads as "" whatever its type. Any other type raises ERegistryError.
    std::string ReadString(std::string_view name) const;
    // The name of the value ReadString reads for name, as the key holds it (the key finds
    // names ignoring case); nothing when there is none or the name is ambiguous.
    std::optional<std::string> StoredName(std::string_view name) const;
    // Value names in the file's order; appended to names.
    void GetValueNames(std::vector<std::string>& names) const;
    // Each value ReadString reads without raising, in the file's order: its name as
    // GetValueNames gives it and what ReadString gives for that name. The views last for
    // the call.
    void ReadStrings(const std::function<void(std::string_view name, std::string_view text)>& visit) const;
    // ReadStrings from the last value to the first, each value's room given back once it
    // is read, so that a large key is never held beside all of what is made of it; closes
    // the key.
    void TakeStrings(const std::function<void(std::string_view name, std::string_view text)>& visit);
    // Deletes the value when it exists, rewriting only its lines; true when it was removed.
    // Needs OpenKey. Looks at the hive as it is now and writes nothing when it cannot be
    // parsed, the key or value is gone, the name is ambiguous or a wineserver runs. The
    // values found by the opening (or by ReadValueLines just before it) serve while the
    // file's device, inode, size, modification and change times are those they were found
    // in; the new file is the old one's bytes copied without the value's lines, each
    // checked to still be a whole line of that value, so the result needs no parse of its
    // own. Raises EFileError when the hive cannot be read or written.
    bool DeleteValue(std::string_view name);
    // OpenKey(key), then DeleteValue(name) on it, with one look for a live server for both
    // (nothing waits between the opening and the write, so a second look would answer the
    // same), answered before anything changes; on Linux it is made while the hive is
    // copied. False as either gives it; LastFailure() is HostRunning when a server stopped
    // the deletion, whatever else failed, and the key is closed then.
    bool DeleteValueOfKey(std::string_view key, std::string_view name);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace Platform
