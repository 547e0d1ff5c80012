// SPDX-License-Identifier: MIT
#include "restore.h"

#include "hostpath.h"

#include "assetdeletion.h"
#include "prefixlock.h"
#include "scriptparser.h"

#include "hostdirectories.h"
#include "plannerkeys.h"

#include "entryops.h"
#include "fileerror.h"
#include "fileops.h"
#include "folderhandle.h"
#include "hive.h"
#include "inputfile.h"
#include "registry.h"
#include "textutil.h"
#include "wineprefix.h"

#include "texts.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

namespace Removal {

namespace {

namespace fs = std::filesystem;

// A saved file copied back from another file system is first written under this name
// (and the saved name) beside its place, then renamed to its own name.
constexpr const char* kStagedPrefix = ".zorvik-restore-";

// The places a deletion acts on.
enum class TTree { Import, Jpg, Bmp, Srf };

struct TTreeRoot {
    TTree Tree = TTree::Import;
    std::string WindowsDir; // CP1252, ends with a backslash
    fs::path HostPath; // as the deletion's walk opens it, or would once it exists
};

// Where an entry's file lies: a folder of one of the trees and the name in it.
struct TPlace {
    const TTreeRoot* Root = nullptr;
    std::vector<std::string> Folders; // names below the root, as the deletion recorded them
    std::string Name; // the file's name on disk

    // Lower-cased, so that two entries for one place ignoring case are seen as one.
    std::string Key() const
    {
        std::string key = std::to_string(static_cast<int>(Root->Tree));
        for (const std::string& folder : Folders)
            key += '/' + Platform::LowerAscii(folder);
        return key + '/' + Platform::LowerAscii(Name);
    }
};

bool IsOneLevel(TTree tree)
{
    return tree == TTree::Import || tree == TTree::Srf;
}

bool RoleFits(Platform::TFileRole role, TTree tree)
{
    switch (role) {
    case Platform::TFileRole::Script:
        return tree == TTree::Import;
    case Platform::TFileRole::Picture:
        return tree == TTree::Jpg || tree == TTree::Bmp;
    case Platform::TFileRole::Surface:
        return tree == TTree::Srf;
    }
    return false;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size()
        && Platform::EqualsIgnoreAsciiCase(text.substr(text.size() - end.size()), end);
}

// A path without a trailing separator, so that it compares element by element.
fs::path WithoutTrailingSeparator(fs::path path)
{
    path = path.lexically_normal();
    if (!path.empty() && path.filename().empty())
        path = path.parent_path();
    return path;
}

// The planner's trees in one prefix, found from its registry as the deletion finds them.
class TPlaces final {
public:
    TPlaces(const Platform::TWinePrefix& prefix, const TRestoreOptions& options)
        : prefix_(prefix)
    {
        Host::THostDirectories dirs;
        if (!options.ImportDir.empty() || !options.AgencyDir.empty()) {
            dirs.AgencyDir = options.AgencyDir;
            dirs.ImportDir = options.ImportDir;
            dirs.NoInstallation = false;
        } else {
            dirs = Host::ReadDirectories(prefix);
        }
        if (dirs.NoInstallation) {
            problem_ = "the planner's directories cannot be read from the registry";
            return;
        }
        Add(TTree::Import, dirs.ImportDir);
        if (!dirs.AgencyDir.empty()) {
            Add(TTree::Jpg, dirs.AgencyDir + "JPG\\");
            Add(TTree::Bmp, dirs.AgencyDir + "BMP\\");
            Add(TTree::Srf, dirs.AgencyDir + "Srf\\");
        }
        agencyDir_ = dirs.AgencyDir;
    }

    const Platform::TWinePrefix& Prefix() const { return prefix_; }
    const std::string& AgencyDir() const { return agencyDir_; }
    const TTreeRoot* Root(TTree tree) const
    {
        for (const TTreeRoot& root : roots_)
            if (root.Tree == tree)
                return &root;
        return nullptr;
    }

    // The place of a file entry, or the reason it is none a deletion acts on: its host
    // path must lie in a tree of the entry's role as a plain path (no "." or ".."), so
    // that it runs through the prefix's drive of that tree and nowhere else, in the
    // import folder or Srf\ directly, in JPG\ or BMP\ only below folders the deletion's
    // walk enters (no full stop in their names).
    std::optional<TPlace> Locate(const TBundleEntry& entry, std::string& problem) const
    {
        if (!problem_.empty()) {
            problem = problem_;
            return std::nullopt;
        }
        for (const TTreeRoot& root : roots_) {
            if (!RoleFits(entry.Role, root.Tree) || root.HostPath.empty())
                continue;
            if (auto place = PlaceIn(root, entry.HostPath))
                return place;
        }
        problem = "lies outside the places a deletion changes";
        return std::nullopt;
    }

private:
    void Add(TTree tree, const std::string& windowsDir)
    {
        if (windowsDir.empty())
            return;
        TTreeRoot root;
        root.Tree = tree;
        root.WindowsDir = windowsDir;
        if (root.WindowsDir.back() != '\\')
            root.WindowsDir += '\\';
        Platform::TWinePrefix::TFolder folder = prefix_.OpenFolder(root.WindowsDir);
        if (folder.Handle.IsOpen())
            root.HostPath = WithoutTrailingSeparator(folder.HostPath);
        else if (const auto host = prefix_.ToHostPath(root.WindowsDir))
            root.HostPath = WithoutTrailingSeparator(*host);
        roots_.push_back(std::move(root));
    }

    static std::optional<TPlace> PlaceIn(const TTreeRoot& root, const fs::path& hostPath)
    {
        const fs::path relative = hostPath.lexically_relative(root.HostPath);
        std::vector<std::string> parts;
        for (const fs::path& part : relative) {
            const std::string text = Platform::Utf8FromPath(part);
            if (text.empty() || text == "." || text == "..")
                return std::nullopt;
            parts.push_back(text);
        }
        if (parts.empty() || (IsOneLevel(root.Tree) && parts.size() != 1))
            return std::nullopt;
        TPlace place;
        place.Root = &root;
        place.Name = parts.back();
        parts.pop_back();
        for (const std::string& folder : parts)
            if (folder.find('.') != std::string::npos)
                return std::nullopt;
        place.Folders = std::move(parts);
        if (root.Tree == TTree::Import
            && (!EndsWithIgnoringCase(place.Name, ".uni") || place.Name.find('{') == std::string::npos))
            return std::nullopt;
        if (root.Tree == TTree::Srf && !EndsWithIgnoringCase(place.Name, ".srf"))
            return std::nullopt;
        return place;
    }

    Platform::TWinePrefix prefix_;
    std::string agencyDir_;
    std::vector<TTreeRoot> roots_;
    std::string problem_;
};

// A place's folder, opened from its tree's root without following a link.
struct TPlaceFolder {
    Platform::TFolderHandle Handle; // the place's own folder, when it exists
    Platform::TFolderHandle Deepest; // else the deepest folder on the way that exists
    std::size_t Missing = 0; // how many folders are still to be made
    std::string Problem; // the root is gone or a folder on the way is a link or a file
};

TPlaceFolder OpenPlace(const TPlaces& places, const TPlace& place)
{
    TPlaceFolder result;
    Platform::TWinePrefix::TFolder root = places.Prefix().OpenFolder(place.Root->WindowsDir);
    if (!root.Handle.IsOpen()) {
        result.Problem = "the folder " + place.Root->WindowsDir + " is gone or is a link now";
        return result;
    }
    Platform::TFolderHandle current = std::move(root.Handle);
    for (std::size_t i = 0; i < place.Folders.size(); ++i) {
        const auto name = Platform::FindEntryIgnoringCase(current, place.Folders[i]);
        if (!name) {
            result.Missing = place.Folders.size() - i;
            result.Deepest = std::move(current);
            return result;
        }
        Platform::TFolderHandle below = current.OpenBelow(*name);
        if (!below.IsOpen()) {
            result.Problem = "its folder is a link or a file now";
            return result;
        }
        current = std::move(below);
    }
    result.Handle = std::move(current);
    return result;
}

// What is at a place now: the entry of that name, and another whose name differs only in
// ASCII case.
struct TOccupant {
    bool Exact = false;
    std::string Other;
};

TOccupant OccupantOf(const Platform::TFolderHandle& folder, const std::string& name)
{
    TOccupant occupant;
    occupant.Exact = Platform::EntryInfo(&folder, name).Exists();
    for (const std::string& entry : Platform::ListFolder(folder)) {
        if (entry != name && Platform::EqualsIgnoreAsciiCase(entry, name)) {
            occupant.Other = entry;
            break;
        }
    }
    return occupant;
}

std::string Shown(const TBundleEntry& entry)
{
    return entry.WindowsPath.empty() ? Platform::Utf8ToCp1252(entry.HostPath.string()) : entry.WindowsPath;
}

std::string ValueShown(const TBundleEntry& entry)
{
    return "HKEY_CURRENT_USER\\" + entry.Key + "\\" + entry.ValueName;
}

// Whether lines are exactly one value of the name given, as Wine reads a section's lines:
// nothing before or after it, no second value and no section line, so that putting them
// back can only bring back that value.
bool IsOneValue(std::string_view lines, std::string_view valueName)
{
    std::string file = std::string(Hive::kHeaderLine) + "\n\n[K] 0\n";
    const std::size_t start = file.size();
    file.append(lines);
    if (file.back() != '\n')
        file += '\n';
    Hive::TKeyValues values;
    if (Hive::FindKey(file, u"K", values) != Hive::TKeyLookup::Found)
        return false;
    if (values.Values().size() != 1)
        return false;
    const Hive::TValue& value = values.Values().front();
    if (!Hive::NamesEqual(value.Name, Platform::Cp1252ToUtf16(valueName)))
        return false;
    std::size_t covered = 0;
    for (const Hive::TByteRange& range : value.Lines) {
        if (range.Begin < start)
            return false;
        covered += range.End - range.Begin;
    }
    return covered == file.size() - start;
}

enum class TAction { Nothing, PutBack };
enum class TSource { Saved, Staged };

struct TBundleRun {
    fs::path Dir;
    std::string Id;
    TBundleManifest Manifest;
    TBundleState Before = TBundleState::Complete;
    Platform::TFolderHandle Files;
    bool Writable = false; // the manifest can be saved
    bool FilesWritable = false;
};

// What the run does for one entry, found by the checks.
struct TEntryPlan {
    std::size_t Bundle = 0;
    const TBundleEntry* Entry = nullptr;
    TAction Action = TAction::Nothing;
    std::optional<TPlace> Place;
    TSource Source = TSource::Saved;
    std::string Original; // rewrites: the bytes that go back
    std::string Current; // rewrites: the bytes there now, for the undo
    std::string Script; // script entries: the saved original, for the assets it uses
    std::uint64_t Size = 0; // removals: the saved file's size
    bool SavedLeft = false; // in place already, yet its saved copy is still in the bundle
};

struct TChecks {
    std::vector<TRestoreConflict> Conflicts;
    void Add(std::string path, std::string reason)
    {
        Conflicts.push_back({ std::move(path), std::move(reason) });
    }
};

// The bytes of a regular file, nothing when it cannot be read (reason set).
std::optional<std::string> BytesAt(
    const Platform::TFolderHandle& folder, const std::string& name, std::string& reason)
{
    try {
        // The name is UTF-8: made a path as such (Windows would read a std::string in its
        // ANSI code page).
        return Platform::ReadFileBytesAt(folder, Platform::PathFromUtf8(name));
    } catch (const Platform::EFileError& error) {
        reason = error.Reason();
        return std::nullopt;
    }
}

// Whether the file at a place is the one the entry saved: by its checksum, else (older
// bundles) by the saved copy's bytes; a deletion cut off before the move left it there.
bool SameAsSaved(const Platform::TFolderHandle& folder, const std::string& name, const TBundleEntry& entry,
    const TBundleRun& bundle)
{
    const Platform::TEntryInfo there = Platform::EntryInfo(&folder, name);
    const Platform::TEntryInfo saved = Platform::EntryInfo(&bundle.Files, entry.Saved);
    if (there.Kind == Platform::TEntryKind::Link || saved.Kind == Platform::TEntryKind::Link) {
        std::error_code a;
        std::error_code b;
        const fs::path mine = fs::read_symlink(folder.HostPath() / name, a);
        const fs::path kept = fs::read_symlink(bundle.Files.HostPath() / entry.Saved, b);
        return !a && !b && mine == kept;
    }
    if (there.Kind != Platform::TEntryKind::File)
        return false;
    std::string reason;
    const auto now = BytesAt(folder, name, reason);
    if (!now)
        return false;
    if (!entry.OriginalSha256.empty())
        return Sha256Hex(*now) == entry.OriginalSha256;
    if (saved.Kind != Platform::TEntryKind::File)
        return !saved.Exists();
    const auto kept = BytesAt(bundle.Files, entry.Saved, reason);
    return kept && *kept == *now;
}

void CheckRemoval(
    const TPlaces& places, const std::vector<TBundleRun>& bundles, TEntryPlan& plan, TChecks& checks)
{
    const TBundleEntry& entry = *plan.Entry;
    const TBundleRun& bundle = bundles[plan.Bundle];
    TPlaceFolder folder = OpenPlace(places, *plan.Place);
    if (!folder.Problem.empty()) {
        checks.Add(Shown(entry), folder.Problem);
        return;
    }
    const Platform::TEntryInfo saved = Platform::EntryInfo(&bundle.Files, entry.Saved);
    const std::string staged = kStagedPrefix + entry.Saved;
    bool stagedThere = false;
    if (folder.Handle.IsOpen()) {
        const TOccupant occupant = OccupantOf(folder.Handle, plan.Place->Name);
        if (occupant.Exact || !occupant.Other.empty()) {
            const std::string& there = occupant.Exact ? plan.Place->Name : occupant.Other;
            if (SameAsSaved(folder.Handle, there, entry, bundle)) {
                plan.SavedLeft = saved.Exists();
                return;
            }
            if (occupant.Exact)
                checks.Add(Shown(entry), "another file is at its place now");
            else
                checks.Add(Shown(entry),
                    "another file whose name differs only in case is there: "
                        + Platform::Utf8ToCp1252(there));
            return;
        }
        stagedThere = Platform::EntryInfo(&folder.Handle, staged).Kind == Platform::TEntryKind::File;
    }
    const auto verify = [&](const Platform::TFolderHandle& from, const std::string& name) {
        if (Platform::EntryInfo(&from, name).Kind == Platform::TEntryKind::Link)
            return true;
        std::string reason;
        const auto bytes = BytesAt(from, name, reason);
        if (!bytes) {
            checks.Add(
                Platform::Utf8ToCp1252((from.HostPath() / name).string()), "cannot be read: " + reason);
            return false;
        }
        if (!entry.OriginalSha256.empty() && Sha256Hex(*bytes) != entry.OriginalSha256) {
            checks.Add(Platform::Utf8ToCp1252((from.HostPath() / name).string()),
                "the saved copy of " + Shown(entry) + " is damaged (its checksum differs)");
            return false;
        }
        plan.Size = bytes->size();
        if (entry.Role == Platform::TFileRole::Script)
            plan.Script = *bytes;
        return true;
    };
    if (saved.Kind == Platform::TEntryKind::File || saved.Kind == Platform::TEntryKind::Link) {
        if (!verify(bundle.Files, entry.Saved))
            return;
        plan.Source = TSource::Saved;
    } else if (saved.Exists()) {
        checks.Add(Shown(entry), "the saved copy in the bundle is not a file");
        return;
    } else if (stagedThere) {
        // A restore of an older version cut off between its copy and the rename.
        if (!verify(folder.Handle, staged))
            return;
        plan.Source = TSource::Staged;
    } else {
        checks.Add(Shown(entry), "the saved file is missing from the bundle");
        return;
    }
    const Platform::TFolderHandle& target = folder.Handle.IsOpen() ? folder.Handle : folder.Deepest;
    if (!Platform::FolderWritable(target)) {
        checks.Add(Shown(entry), "its folder cannot be written");
        return;
    }
    plan.Action = TAction::PutBack;
}

void CheckRewrite(
    const TPlaces& places, const std::vector<TBundleRun>& bundles, TEntryPlan& plan, TChecks& checks)
{
    const TBundleEntry& entry = *plan.Entry;
    const TBundleRun& bundle = bundles[plan.Bundle];
    TPlaceFolder folder = OpenPlace(places, *plan.Place);
    if (!folder.Problem.empty() || !folder.Handle.IsOpen()) {
        checks.Add(Shown(entry), folder.Problem.empty() ? "its folder is gone" : folder.Problem);
        return;
    }
    std::string reason;
    const auto original = Platform::EntryInfo(&bundle.Files, entry.Saved).Kind == Platform::TEntryKind::File
        ? BytesAt(bundle.Files, entry.Saved, reason)
        : std::nullopt;
    if (!original || Sha256Hex(*original) != entry.OriginalSha256) {
        checks.Add(Platform::Utf8ToCp1252((bundle.Files.HostPath() / entry.Saved).string()),
            "the saved original of " + Shown(entry) + " is missing or damaged");
        return;
    }
    const TOccupant occupant = OccupantOf(folder.Handle, plan.Place->Name);
    if (!occupant.Exact) {
        checks.Add(Shown(entry),
            occupant.Other.empty() ? std::string("is gone")
                                   : "another file whose name differs only in case is there: "
                    + Platform::Utf8ToCp1252(occupant.Other));
        return;
    }
    const auto current = BytesAt(folder.Handle, plan.Place->Name, reason);
    if (!current) {
        checks.Add(Shown(entry), "cannot be read now: " + reason);
        return;
    }
    plan.Script = *original;
    const std::string sha = Sha256Hex(*current);
    if (sha == entry.OriginalSha256) {
        // Cut off before the save, or put back already. Cut off between keeping the
        // original under a second name and the rename, the bundle's name is one of the
        // script's own: it goes, so that nothing written to the script reaches the bundle.
        const auto saved = Platform::IdentityOf(Platform::JoinHostPath(bundle.Files.HostPath(), entry.Saved));
        plan.SavedLeft = saved
            && saved
                == Platform::IdentityOf(Platform::JoinHostPath(folder.Handle.HostPath(), plan.Place->Name));
        return;
    }
    if (sha != entry.WrittenSha256) {
        checks.Add(Shown(entry), "changed since the deletion");
        return;
    }
    if (!Platform::FolderWritable(folder.Handle)) {
        checks.Add(Shown(entry), "its folder cannot be written");
        return;
    }
    plan.Original = *original;
    plan.Current = *current;
    plan.Action = TAction::PutBack;
}

void CheckValue(const Platform::TWinePrefix& prefix, const TBundleManifest& manifest, TEntryPlan& plan,
    bool hiveChecked, TChecks& checks)
{
    const TBundleEntry& entry = *plan.Entry;
    const char* key = manifest.Kind == TItemKind::Furniture ? Host::kFurnitureKey : Host::kGadgetsKey;
    if (!Platform::EqualsIgnoreAsciiCase(entry.Key, key)) {
        checks.Add(ValueShown(entry), "is no value of the planner's item key a deletion removes");
        return;
    }
    if (!Platform::EqualsIgnoreAsciiCase(entry.ValueName, manifest.ValueName)
        || !IsOneValue(entry.Lines, entry.ValueName)) {
        checks.Add(ValueShown(entry), "the saved lines are not that one value");
        return;
    }
    if (!Platform::RegistryPresent(prefix)) {
        checks.Add(Platform::Utf8ToCp1252(prefix.UserHive().string()), "the registry file is gone");
        return;
    }
    std::optional<std::string> current;
    try {
        current = Platform::CurrentLinesOfValue(prefix, entry.Key, entry.Lines);
    } catch (const Platform::EFileError& error) {
        checks.Add(Platform::Utf8ToCp1252(prefix.UserHive().string()), error.Reason());
        return;
    }
    if (current) {
        if (*current != entry.Lines)
            checks.Add(ValueShown(entry), "the value has other data now");
        return;
    }
    if (!hiveChecked) {
        try {
            Platform::CheckHiveWritable(prefix);
        } catch (const Platform::EFileError& error) {
            checks.Add(Platform::Utf8ToCp1252(prefix.UserHive().string()), error.Reason());
            return;
        }
    }
    plan.Action = TAction::PutBack;
}

// A view of the prefix through which the deletion's own search for files answers whether
// a file is there: it records what the search would remove and removes nothing.
class TPresenceProbe final : public Platform::TFileSystemDecorator {
public:
    using TFileSystemDecorator::TFileSystemDecorator;

    bool RemoveFile(const Platform::TFileRemoval& file) const override
    {
        const std::size_t slash = file.DisplayName.rfind('\\');
        found_.insert(Platform::LowerAscii(
            slash == std::string::npos ? file.DisplayName : file.DisplayName.substr(slash + 1)));
        return false;
    }
    bool MoveFileOut(
        const Platform::TFileRemoval& file, const Platform::TFolderHandle&, const std::string&) const override
    {
        return RemoveFile(file);
    }
    bool Found(const std::string& lowerName) const { return found_.contains(lowerName); }

private:
    mutable std::unordered_set<std::string> found_;
};

// The textures and surface files the item's blocks in a saved script name (CP1252).
void AddNamesOfItem(
    const std::string& script, const std::string& blockName, std::set<std::pair<TTree, std::string>>& names)
{
    Platform::TTextLines lines(script);
    const std::string furn = ("furn" + blockName).substr(0, kMaxNameLength);
    const std::string serv = ("serv" + blockName).substr(0, kMaxNameLength);
    for (const TScriptBlock& block : CollectBlocks(lines)) {
        if (!Platform::EqualsIgnoreAsciiCase(block.HeaderName, furn)
            && !Platform::EqualsIgnoreAsciiCase(block.HeaderName, serv))
            continue;
        for (const std::string_view name : block.JpegNames)
            names.insert({ TTree::Jpg, Platform::LowerAscii(name) });
        for (const std::string_view name : block.BmpNames)
            names.insert({ TTree::Bmp, Platform::LowerAscii(name) });
        for (const std::string_view name : block.SurfaceNames)
            names.insert({ TTree::Srf, Platform::LowerAscii(name) });
    }
}

// Every texture and surface file the restored items' blocks name must be there after the
// run: already, or brought back by it. One that another bundle of the prefix holds is a
// conflict that names that bundle, which can be restored together with these.
void CheckSharedAssets(const TPlaces& places, const std::vector<TBundleRun>& bundles,
    const std::vector<TEntryPlan>& plans, TChecks& checks, std::vector<TNeededBundle>& needed)
{
    std::set<std::pair<TTree, std::string>> names;
    std::set<std::pair<TTree, std::string>> comingBack;
    for (const TEntryPlan& plan : plans) {
        if (!plan.Script.empty())
            AddNamesOfItem(plan.Script, bundles[plan.Bundle].Manifest.BlockName, names);
        if (plan.Place && plan.Entry->Kind == TBundleEntryKind::FileRemoval)
            comingBack.insert(
                { plan.Place->Root->Tree, Platform::LowerAscii(Platform::Utf8ToCp1252(plan.Place->Name)) });
    }
    std::vector<std::pair<TTree, std::string>> missing;
    for (const auto& name : names)
        if (!comingBack.contains(name))
            missing.push_back(name);
    if (missing.empty())
        return;

    const TPresenceProbe probe(Platform::TFileSystem(places.Prefix()));
    std::vector<std::string> jpegs;
    std::vector<std::string> bmps;
    std::vector<std::string> surfaces;
    for (const auto& [tree, name] : missing)
        (tree == TTree::Jpg ? jpegs : tree == TTree::Bmp ? bmps : surfaces).push_back(name);
    if (const TTreeRoot* root = places.Root(TTree::Jpg))
        DeleteFilesInTree(probe, root->WindowsDir, jpegs);
    if (const TTreeRoot* root = places.Root(TTree::Bmp))
        DeleteFilesInTree(probe, root->WindowsDir, bmps);
    std::unordered_set<std::string> surfacesThere;
    if (!places.AgencyDir().empty()) {
        const std::vector<int> results = DeleteSurfaceFiles(probe, places.AgencyDir(), surfaces);
        for (std::size_t i = 0; i < surfaces.size(); ++i)
            if (results[i] != kNoSurfaceFile)
                surfacesThere.insert(surfaces[i]);
    }

    std::vector<std::pair<TTree, std::string>> gone;
    for (const auto& name : missing) {
        const bool there
            = name.first == TTree::Srf ? surfacesThere.contains(name.second) : probe.Found(name.second);
        if (!there)
            gone.push_back(name);
    }
    if (gone.empty())
        return;
    std::set<fs::path> inRun;
    for (const TBundleRun& bundle : bundles)
        inRun.insert(bundle.Dir);
    const fs::path root = bundles.front().Dir.parent_path();
    for (const TBundleInfo& other : ReadPrefixBundles(root, places.Prefix().Root()).Bundles) {
        if (inRun.contains(other.Dir) || other.Manifest.State == TBundleState::Restored
            || other.Manifest.State == TBundleState::Undone)
            continue;
        for (const TBundleEntry& entry : other.Manifest.Entries) {
            if (entry.Kind != TBundleEntryKind::FileRemoval)
                continue;
            std::string problem;
            const auto place = places.Locate(entry, problem);
            if (!place)
                continue;
            const std::pair<TTree, std::string> name { place->Root->Tree,
                Platform::LowerAscii(Platform::Utf8ToCp1252(place->Name)) };
            const auto it = std::find(gone.begin(), gone.end(), name);
            if (it == gone.end())
                continue;
            gone.erase(it);
            checks.Add(Shown(entry),
                "the restored item uses it, and it is kept in bundle " + other.Id
                    + ": restore both together");
            auto bundle = std::find_if(
                needed.begin(), needed.end(), [&](const TNeededBundle& n) { return n.Id == other.Id; });
            if (bundle == needed.end()) {
                needed.push_back({ other.Id, other.Dir, {} });
                bundle = needed.end() - 1;
            }
            bundle->Files.push_back(Shown(entry));
        }
    }
}

// Room for what the run writes: the copies of saved files from another file system and
// the script files written back, on the disk of every folder they go to.
void CheckRoom(const std::vector<TBundleRun>& bundles, const std::vector<TEntryPlan>& plans,
    const TPlaces& places, bool copyAcross, TChecks& checks)
{
    std::uint64_t need = 0;
    std::map<std::string, fs::path> folders;
    for (const TEntryPlan& plan : plans) {
        if (plan.Action != TAction::PutBack || !plan.Place)
            continue;
        const fs::path folder = plan.Entry->HostPath.parent_path();
        if (plan.Entry->Kind == TBundleEntryKind::ScriptRewrite) {
            need += plan.Original.size();
        } else if (plan.Source == TSource::Saved) {
            const TBundleRun& bundle = bundles[plan.Bundle];
            if (copyAcross || !bundle.FilesWritable
                || !Platform::SameFileSystem(bundle.Files.HostPath(), folder))
                need += plan.Size;
            else
                continue;
        } else {
            continue;
        }
        folders.emplace(plan.Place->Root->WindowsDir, folder);
    }
    (void)places;
    for (const auto& [shown, folder] : folders) {
        const auto free = Platform::FreeBytes(folder);
        if (free && *free < need)
            checks.Add(shown,
                "not enough free space: " + std::to_string(need) + " bytes needed, " + std::to_string(*free)
                    + " free");
    }
}

// One change made, and how to take it back.
struct TDone {
    enum class TKind { MadeFolder, Moved, Copied, Rewritten, Value } Kind = TKind::Moved;
    const TEntryPlan* Plan = nullptr;
    Platform::TFolderHandle Folder; // the folder the change was made in (the parent, for a folder)
    std::string Name; // what was made there
    std::string From; // Moved: the name it came from (in the bundle, or the staged name)
    bool FromBundle = true;
};

class TRun final {
public:
    TRun(std::vector<TBundleRun>& bundles, const TPlaces& places, const TRestoreOptions& options)
        : bundles_(bundles)
        , places_(places)
        , options_(options)
    {
    }

    void Change() const
    {
        if (options_.BeforeChange)
            options_.BeforeChange();
    }

    void SaveState(TBundleRun& bundle, TBundleState state)
    {
        Change();
        bundle.Manifest.State = state;
        SaveManifest(bundle.Dir, bundle.Manifest);
    }

    void PutBack(const TEntryPlan& plan)
    {
        Report(*plan.Entry);
        switch (plan.Entry->Kind) {
        case TBundleEntryKind::ScriptRewrite:
            Rewrite(plan);
            break;
        case TBundleEntryKind::FileRemoval:
            PutBackFile(plan);
            break;
        case TBundleEntryKind::RegistryValue:
            Change();
            Platform::InsertValueLines(
                places_.Prefix(), plan.Entry->Key, plan.Entry->Lines, options_.Locations);
            done_.push_back({ TDone::TKind::Value, &plan, {}, {}, {}, true });
            break;
        }
    }

    // Takes back every change made, newest first; the reasons of those that could not be.
    std::vector<std::string> Undo()
    {
        std::vector<std::string> failed;
        while (!done_.empty()) {
            TDone done = std::move(done_.back());
            done_.pop_back();
            try {
                if (!UndoOne(done))
                    failed.push_back(Shown(*done.Plan->Entry));
            } catch (const std::exception&) {
                failed.push_back(Shown(*done.Plan->Entry));
            }
        }
        return failed;
    }

    // After the run: the saved copies that were copied back, and those of files found in
    // place already, leave the bundle (where it can be written; the file is in its place).
    void DropCopies(const std::vector<TEntryPlan>& plans)
    {
        for (const TDone& done : done_)
            if (done.Kind == TDone::TKind::Copied && done.FromBundle)
                DropSaved(*done.Plan);
        for (const TEntryPlan& plan : plans)
            if (plan.SavedLeft && plan.Action == TAction::Nothing)
                DropSaved(plan);
    }

private:
    void Report(const TBundleEntry& entry) const
    {
        if (!options_.Progress)
            return;
        TRestoreStep step;
        switch (entry.Kind) {
        case TBundleEntryKind::ScriptRewrite:
            step.Kind = TRestoreStep::TKind::RewriteScript;
            break;
        case TBundleEntryKind::FileRemoval:
            step.Kind = TRestoreStep::TKind::PutBackFile;
            break;
        case TBundleEntryKind::RegistryValue:
            step.Kind = TRestoreStep::TKind::RegistryValue;
            break;
        }
        if (entry.Kind == TBundleEntryKind::RegistryValue) {
            step.WindowsPath = entry.Key;
            step.Name = entry.ValueName;
        } else {
            step.WindowsPath = entry.WindowsPath;
            const std::size_t slash = entry.WindowsPath.find_last_of('\\');
            step.Name = slash == std::string::npos ? entry.WindowsPath : entry.WindowsPath.substr(slash + 1);
        }
        options_.Progress(step);
    }

    void DropSaved(const TEntryPlan& plan)
    {
        const TBundleRun& bundle = bundles_[plan.Bundle];
        if (!bundle.FilesWritable)
            return;
        Change();
        Platform::RemoveEntry(bundle.Files, plan.Entry->Saved);
    }

    void Rewrite(const TEntryPlan& plan)
    {
        const TBundleEntry& entry = *plan.Entry;
        TPlaceFolder folder = OpenPlace(places_, *plan.Place);
        if (!folder.Handle.IsOpen())
            throw Platform::EFileError(
                Shown(entry), folder.Problem.empty() ? "its folder is gone" : folder.Problem);
        const fs::path file = folder.Handle.HostPath() / plan.Place->Name;
        Change();
        Platform::AtomicWriteFile(file, plan.Original, entry.WindowsPath);
        done_.push_back(
            { TDone::TKind::Rewritten, &plan, std::move(folder.Handle), plan.Place->Name, {}, true });
        if (entry.ModifiedNs) {
            Platform::TFileStamp stamp;
            stamp.ModifiedNs = *entry.ModifiedNs;
            stamp.HasOwner = entry.OwnerUid && entry.OwnerGid;
            stamp.OwnerUid = entry.OwnerUid.value_or(0);
            stamp.OwnerGid = entry.OwnerGid.value_or(0);
            Platform::ApplyFileStamp(file, stamp);
        }
    }

    // The place's folder, made (like its parent) where it is gone.
    Platform::TFolderHandle MakeFolder(const TEntryPlan& plan)
    {
        TPlaceFolder folder = OpenPlace(places_, *plan.Place);
        if (!folder.Problem.empty())
            throw Platform::EFileError(Shown(*plan.Entry), folder.Problem);
        if (folder.Handle.IsOpen())
            return std::move(folder.Handle);
        Platform::TFolderHandle current = std::move(folder.Deepest);
        const std::size_t first = plan.Place->Folders.size() - folder.Missing;
        for (std::size_t i = first; i < plan.Place->Folders.size(); ++i) {
            const std::string& name = plan.Place->Folders[i];
            Change();
            if (const int error = Platform::CreateFolderLikeParent(current, name); error != 0)
                throw Platform::EFileError(
                    Shown(*plan.Entry), "its folder cannot be made: " + std::string(std::strerror(error)));
            Platform::TFolderHandle below = current.OpenBelow(name);
            if (!below.IsOpen())
                throw Platform::EFileError(Shown(*plan.Entry), "its folder cannot be opened");
            done_.push_back({ TDone::TKind::MadeFolder, &plan, std::move(current), name, {}, true });
            current = std::move(below);
        }
        return current;
    }

    void PutBackFile(const TEntryPlan& plan)
    {
        const TBundleEntry& entry = *plan.Entry;
        const TBundleRun& bundle = bundles_[plan.Bundle];
        Platform::TFolderHandle target = MakeFolder(plan);
        const std::string& name = plan.Place->Name;
        const std::string staged = kStagedPrefix + entry.Saved;
        const auto failure = [&](int error) {
            const std::string reason = error == EEXIST ? "another file took its place" : std::strerror(error);
            return Platform::EFileError(Shown(entry), reason);
        };
        if (plan.Source == TSource::Staged) {
            Change();
            if (const int error = Platform::MoveEntryNoReplace(target, staged, target, name); error != 0)
                throw failure(error);
            Platform::SyncFolder(target);
            done_.push_back({ TDone::TKind::Moved, &plan, std::move(target), name, staged, false });
            return;
        }
        // On one file system the saved file is renamed into its place: never replaced, and
        // at every moment either in the bundle or in its place.
        if (!options_.CopyAcross && bundle.FilesWritable) {
            Change();
            const int error = Platform::MoveEntryNoReplace(bundle.Files, entry.Saved, target, name);
            if (error == 0) {
                Platform::SyncFolder(target);
                Platform::SyncFolder(bundle.Files);
                done_.push_back({ TDone::TKind::Moved, &plan, std::move(target), name, entry.Saved, true });
                return;
            }
            if (error != EXDEV)
                throw failure(error);
        }
        // Elsewhere it is copied beside its place under a name of its own, flushed, and
        // renamed to its name; the saved copy stays in the bundle until the run is over.
        if (Platform::EntryInfo(&target, staged).Exists()) {
            Change();
            Platform::RemoveEntry(target, staged); // a copy an interrupted run left
        }
        Change();
        if (const int error = Platform::CopyEntryNoReplace(bundle.Files, entry.Saved, target, staged);
            error != 0)
            throw failure(error);
        done_.push_back({ TDone::TKind::Copied, &plan, std::move(target), staged, {}, true });
        TDone& copied = done_.back();
        Change();
        if (const int error = Platform::MoveEntryNoReplace(copied.Folder, staged, copied.Folder, name);
            error != 0)
            throw failure(error);
        copied.Name = name;
        Platform::SyncFolder(copied.Folder);
    }

    bool UndoOne(TDone& done)
    {
        const TBundleEntry& entry = *done.Plan->Entry;
        switch (done.Kind) {
        case TDone::TKind::MadeFolder:
            Platform::RemoveEmptyFolder(done.Folder, done.Name);
            return true;
        case TDone::TKind::Moved: {
            const TBundleRun& bundle = bundles_[done.Plan->Bundle];
            const Platform::TFolderHandle& back = done.FromBundle ? bundle.Files : done.Folder;
            return Platform::MoveEntryNoReplace(done.Folder, done.Name, back, done.From) == 0;
        }
        case TDone::TKind::Copied:
            return Platform::RemoveEntry(done.Folder, done.Name) == 0;
        case TDone::TKind::Rewritten:
            Platform::AtomicWriteFile(
                done.Folder.HostPath() / done.Name, done.Plan->Current, entry.WindowsPath);
            return true;
        case TDone::TKind::Value:
            return Platform::TFileSystem(places_.Prefix()).DeleteRegistryValue(entry.Key, entry.ValueName)
                == Platform::TValueRemoval::Removed;
        }
        return false;
    }

    std::vector<TBundleRun>& bundles_;
    const TPlaces& places_;
    const TRestoreOptions& options_;
    std::vector<TDone> done_;
};

} // namespace

std::string RestoreStepText(const TRestoreStep& step)
{
    switch (step.Kind) {
    case TRestoreStep::TKind::RegistryValue:
        return Texts::Txt(Texts::TxtRestoringRegistry);
    case TRestoreStep::TKind::RewriteScript:
    case TRestoreStep::TKind::PutBackFile:
        break;
    }
    std::string text = Texts::Txt(step.Kind == TRestoreStep::TKind::RewriteScript ? Texts::TxtRestoringScript
                                                                                  : Texts::TxtRestoringFile);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, step.Name);
    return text;
}

TRestoreResult RestoreBundles(const std::vector<fs::path>& bundleDirs, const TRestoreOptions& options)
{
    TRestoreResult result;
    if (bundleDirs.empty())
        return result;
    std::vector<TBundleRun> bundles;
    for (const fs::path& dir : bundleDirs) {
        TBundleRun bundle;
        bundle.Dir = dir;
        bundle.Id = dir.filename().string();
        bundle.Manifest = LoadManifest(dir);
        bundle.Before = bundle.Manifest.State;
        int error = 0;
        const Platform::TFolderHandle folder = Platform::TFolderHandle::Open(dir, &error);
        bundle.Writable = folder.IsOpen() && Platform::FolderWritable(folder);
        bundle.Files = folder.OpenBelow(kSavedFilesFolder, &error);
        bundle.FilesWritable = bundle.Files.IsOpen() && Platform::FolderWritable(bundle.Files);
        bundles.push_back(std::move(bundle));
    }
    TChecks checks;
    const TBundleManifest& first = bundles.front().Manifest;
    const Platform::TWinePrefix prefix(first.Prefix);
    // One deletion or restore per prefix at a time, held until the run is over.
    Platform::TExclusiveFileLock lock;
    if (!options.WithinRun) {
        try {
            lock = LockPrefix(bundles.front().Dir.parent_path(), first.Prefix, options.LockWaitMs);
        } catch (const Platform::EFileError& error) {
            result.Conflicts.push_back({ Platform::Utf8ToCp1252(error.File()),
                "the prefix's lock cannot be taken: " + error.Reason() });
            return result;
        }
        if (!lock.Held()) {
            result.Busy = true;
            return result;
        }
    }
    for (const TBundleRun& bundle : bundles) {
        if (!SamePrefix(bundle.Manifest.Prefix, first.Prefix))
            checks.Add(bundle.Id, "is a bundle of another prefix");
        if (bundle.Manifest.State == TBundleState::Restored || bundle.Manifest.State == TBundleState::Undone)
            checks.Add(bundle.Id, std::string("was ") + BundleStateName(bundle.Manifest.State) + " already");
        if (!bundle.Files.IsOpen())
            checks.Add(Platform::Utf8ToCp1252((bundle.Dir / kSavedFilesFolder).string()), "cannot be opened");
        else if (!bundle.Writable)
            checks.Add(Platform::Utf8ToCp1252(bundle.Dir.string()),
                "the bundle folder cannot be written, so the restore could not record its progress");
    }
    if (!checks.Conflicts.empty()) {
        result.Conflicts = std::move(checks.Conflicts);
        return result;
    }
    const bool restore = options.Mode == TRestoreMode::Restore;
    if (restore && Platform::WineServerRunning(prefix, options.Locations))
        checks.Add(Platform::Utf8ToCp1252(first.Prefix.string()), "Wine is running for this prefix");

    const TPlaces places(prefix, options);
    std::vector<TEntryPlan> plans;
    std::map<std::string, const TBundleEntry*> claimed;
    bool hiveChecked = false;
    for (std::size_t b = 0; b < bundles.size(); ++b) {
        // Newest change first, as the deletion's changes are taken back.
        const auto& entries = bundles[b].Manifest.Entries;
        for (std::size_t i = entries.size(); i-- > 0;) {
            TEntryPlan plan;
            plan.Bundle = b;
            plan.Entry = &entries[i];
            const TBundleEntry& entry = entries[i];
            std::string claim;
            if (entry.Kind == TBundleEntryKind::RegistryValue) {
                claim = "value/" + Platform::LowerAscii(entry.Key) + "/"
                    + Platform::LowerAscii(entry.ValueName);
            } else {
                std::string problem;
                plan.Place = places.Locate(entry, problem);
                if (!plan.Place) {
                    checks.Add(Shown(entry), problem);
                    continue;
                }
                claim = plan.Place->Key();
            }
            if (!claimed.emplace(claim, &entry).second) {
                checks.Add(Shown(entry), "is named twice in what is to be restored");
                continue;
            }
            switch (entry.Kind) {
            case TBundleEntryKind::ScriptRewrite:
                CheckRewrite(places, bundles, plan, checks);
                break;
            case TBundleEntryKind::FileRemoval:
                CheckRemoval(places, bundles, plan, checks);
                break;
            case TBundleEntryKind::RegistryValue:
                // The run's undo leaves the registry alone: its step found the planner
                // running and changed nothing, and Wine would overwrite any change.
                if (restore) {
                    CheckValue(prefix, bundles[b].Manifest, plan, hiveChecked, checks);
                    hiveChecked = true;
                }
                break;
            }
            plans.push_back(std::move(plan));
        }
    }
    if (restore && !options.WithinRun)
        CheckSharedAssets(places, bundles, plans, checks, result.NeededBundles);
    CheckRoom(bundles, plans, places, options.CopyAcross, checks);
    if (!checks.Conflicts.empty()) {
        result.Conflicts = std::move(checks.Conflicts);
        return result;
    }

    // Files first, the registry values last: a failure on the way is undone, and the
    // planner never lists an item whose files are not back.
    TRun run(bundles, places, options);
    try {
        for (TBundleRun& bundle : bundles)
            run.SaveState(bundle, TBundleState::Restoring);
        for (const TEntryPlan& plan : plans)
            if (plan.Action == TAction::PutBack && plan.Entry->Kind != TBundleEntryKind::RegistryValue)
                run.PutBack(plan);
        for (const TEntryPlan& plan : plans)
            if (plan.Action == TAction::PutBack && plan.Entry->Kind == TBundleEntryKind::RegistryValue)
                run.PutBack(plan);
        for (TBundleRun& bundle : bundles)
            run.SaveState(bundle, restore ? TBundleState::Restored : TBundleState::Undone);
    } catch (const std::exception& error) {
        const std::string what = error.what();
        const std::vector<std::string> failed = run.Undo();
        if (failed.empty()) {
            for (TBundleRun& bundle : bundles) {
                try {
                    run.SaveState(bundle, bundle.Before);
                } catch (const std::exception&) {
                    // Left "restoring": restoring it again completes it.
                }
            }
            throw Platform::EFileError(bundles.front().Id, what + "; nothing was restored");
        }
        std::string names;
        for (const std::string& name : failed)
            names += (names.empty() ? "" : ", ") + name;
        throw Platform::EFileError(bundles.front().Id,
            what + "; these could not be taken back and the restore can be completed later: " + names);
    }
    try {
        run.DropCopies(plans);
        if (const TTreeRoot* import = places.Root(TTree::Import))
            RemoveInterruptedSaves(prefix, import->WindowsDir);
    } catch (const std::exception&) {
        // A saved copy or a temporary file left behind costs room, nothing else.
    }
    result.Restored = true;
    return result;
}

TRestoreResult RestoreBundle(const fs::path& bundleDir, const TRestoreOptions& options)
{
    return RestoreBundles({ bundleDir }, options);
}

TRestoreResult RestoreBundle(
    const fs::path& bundleDir, TRestoreMode mode, const Platform::TServerLocations& locations)
{
    TRestoreOptions options;
    options.Mode = mode;
    options.Locations = locations;
    options.WithinRun = true;
    return RestoreBundles({ bundleDir }, options);
}

namespace {

bool IsSaveTempName(std::string_view name)
{
    constexpr std::size_t kSuffix = 7; // ".XXXXXX"
    if (name.size() < 2 + kSuffix || name.front() != '.' || name[name.size() - kSuffix] != '.')
        return false;
    for (const char c : name.substr(name.size() - kSuffix + 1))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    const std::string_view saved = name.substr(1, name.size() - 1 - kSuffix);
    return saved == "user.reg" || (saved.size() > 4 && EndsWithIgnoringCase(saved, ".uni"));
}

int RemoveSaveTemps(const Platform::TFolderHandle& folder)
{
    int removed = 0;
    if (!folder.IsOpen())
        return removed;
    for (const std::string& name : Platform::ListFolder(folder))
        if (IsSaveTempName(name) && Platform::EntryInfo(&folder, name).Kind == Platform::TEntryKind::File
            && Platform::RemoveEntry(folder, name) == 0)
            ++removed;
    return removed;
}

} // namespace

int RemoveInterruptedSaves(const Platform::TWinePrefix& prefix, const std::string& importDir)
{
    int removed = RemoveSaveTemps(Platform::TFolderHandle::Open(prefix.Root()));
    if (!importDir.empty())
        removed += RemoveSaveTemps(prefix.OpenFolder(importDir).Handle);
    return removed;
}

// Newlines stand between conflicts, not after the last; an empty list gives an empty string.
std::string DescribeConflicts(const std::vector<TRestoreConflict>& conflicts)
{
    std::string text;
    for (const TRestoreConflict& conflict : conflicts) {
        if (!text.empty())
            text += '\n';
        text += conflict.Path + ": " + conflict.Reason;
    }
    return text;
}

} // namespace Removal
