// SPDX-License-Identifier: MIT
#include "prefixdiscovery.h"

#include "folderhandle.h"
#include "hive.h"
#include "hostdirectories.h"
#include "inputfile.h"
#include "managerfiles.h"
#include "registry.h"
#include "smallfile.h"
#include "textutil.h"
#include "wineprefix.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace Discovery {

namespace fs = std::filesystem;

namespace {

// Data files of the managers are a few kilobytes; anything far larger is not theirs.
constexpr std::size_t kMaxDataFileBytes = 1u << 20;
// A display name longer than this is cut: it is shown in one line of a list.
constexpr std::size_t kMaxNameBytes = 200;
// Entries looked at in one folder, and Steam libraries: far more than any manager makes,
// few enough that a planted folder or list cannot make the search run for minutes.
constexpr std::size_t kMaxEntries = 100000;
constexpr std::size_t kMaxSteamLibraries = 256;

constexpr const char* kBottlesFlatpakData = ".var/app/com.usebottles.bottles/data/bottles";
constexpr const char* kSteamFlatpakRoot = ".var/app/com.valvesoftware.Steam/.local/share/Steam";
constexpr const char* kSteamSnapRoot = "snap/steam/common/.local/share/Steam";
constexpr const char* kLutrisFlatpak = ".var/app/net.lutris.Lutris";
constexpr const char* kHeroicFlatpakConfig = ".var/app/com.heroicgameslauncher.hgl/config/heroic";

// The names in a folder, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> SortedEntries(const fs::path& dir)
{
    std::vector<std::string> names = Platform::ListFolder(Platform::TFolderHandle::Open(dir), kMaxEntries);
    std::sort(names.begin(), names.end());
    return names;
}

// One line of a list: no control characters, no endless length (cut on a character
// boundary).
std::string DisplayName(std::string_view raw)
{
    std::string name;
    for (const char c : raw.substr(0, kMaxNameBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        name += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    if (raw.size() > kMaxNameBytes) {
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xc0) == 0x80)
            name.pop_back();
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xc0)
            name.pop_back();
    }
    return name;
}

// A path from a manager's data file: absolute, or "~/..." as a user may write it; a
// relative path names nothing (it would depend on the current folder).
std::optional<fs::path> PathFromFile(const std::string& text, const fs::path& home)
{
    if (text == "~")
        return home;
    if (text.rfind("~/", 0) == 0)
        return (home / text.substr(2)).lexically_normal();
    const fs::path path(text);
    if (!path.is_absolute())
        return std::nullopt;
    return path.lexically_normal();
}

// "kitchen-planner-1700000000" (Lutris names its game files slug-timestamp): the slug.
std::string LutrisSlug(const fs::path& file)
{
    std::string stem = file.stem().string();
    const std::size_t dash = stem.rfind('-');
    if (dash != std::string::npos && dash > 0 && dash + 1 < stem.size()
        && stem.find_first_not_of("0123456789", dash + 1) == std::string::npos)
        stem.erase(dash);
    return stem;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The hive's bytes in a buffer kept from one candidate to the next: most candidates lack
// the planner, and for them one read and one pass of the hive reader suffice; fresh memory
// for each hive would cost more in page faults than the reading itself.
class THiveCheck final {
public:
    TPlannerState Check(const fs::path& prefix)
    {
        const fs::path hive = prefix / "user.reg";
        const Platform::TEntryInfo info = Platform::PathInfo(hive, true);
        if (info.Kind != Platform::TEntryKind::File)
            return TPlannerState::HiveUnreadable;
        if (info.Size > kMaxHiveBytes)
            return TPlannerState::HiveTooLarge;
        Platform::TInputFile input = Platform::OpenInputFile(hive);
        // One byte more than the size: a file that grew meanwhile fills it and goes the
        // hive reader's own way below.
        if (buffer_.size() < input.Size + 1)
            buffer_.resize(input.Size + 1);
        const std::ptrdiff_t n = Platform::ReadInputFileUpTo(input, buffer_.data(), input.Size + 1);
        if (n < 0)
            return TPlannerState::HiveUnreadable;
        if (static_cast<std::size_t>(n) <= input.Size) {
            switch (Hive::FindKey(std::string_view(buffer_.data(), static_cast<std::size_t>(n)),
                Platform::Cp1252ToUtf16(Host::kDirectoriesKey), values_)) {
            case Hive::TKeyLookup::Unparseable:
                return TPlannerState::HiveBroken;
            case Hive::TKeyLookup::NoKey:
                return TPlannerState::NotInstalled;
            case Hive::TKeyLookup::Found:
                break;
            }
        }
        // The key is there: whether its values are what Zorvik needs is the planner's own
        // rule, read as the window reads it.
        const Platform::TWinePrefix winePrefix(prefix);
        {
            Platform::TRegistry registry(winePrefix);
            if (!registry.OpenKeyReadOnly(Host::kDirectoriesKey)) {
                switch (registry.LastFailure()) {
                case Platform::TRegistryFailure::Unparseable:
                    return TPlannerState::HiveBroken;
                case Platform::TRegistryFailure::NoHive:
                case Platform::TRegistryFailure::Unreadable:
                    return TPlannerState::HiveUnreadable;
                default:
                    return TPlannerState::NotInstalled;
                }
            }
        }
        return Host::ReadDirectories(winePrefix).NoInstallation ? TPlannerState::NotInstalled
                                                                : TPlannerState::Installed;
    }

private:
    std::string buffer_;
    Hive::TKeyValues values_;
};

TPlannerState CheckOne(THiveCheck& check, const fs::path& prefix)
{
    try {
        return check.Check(prefix);
    } catch (const std::exception&) {
        // Whatever the hive reader raises for this hive concerns this one candidate only.
        return TPlannerState::HiveUnreadable;
    }
}

class TSearch final {
public:
    explicit TSearch(const THome& home)
        : home_(home)
    {
    }

    TDiscovery Run()
    {
        Wine();
        Winetricks();
        Bottles();
        Lutris();
        Heroic();
        PlayOnLinux();
        Steam();
        CrossOver();
        return std::move(result_);
    }

private:
    void Wine()
    {
        const fs::path prefix = home_.Home / ".wine";
        Searched(TManager::Wine, prefix);
        Add(TManager::Wine, ".wine", prefix);
    }

    void Winetricks() { AddEach(TManager::Winetricks, home_.DataHome / "wineprefixes"); }

    void Bottles()
    {
        const fs::path dataDirs[] = { home_.DataHome / "bottles", home_.Home / kBottlesFlatpakData };
        std::vector<fs::path> bottleDirs;
        for (const fs::path& data : dataDirs) {
            bottleDirs.push_back(data / "bottles");
            if (const auto yml = ReadSmallFile(data / "data.yml", kMaxDataFileBytes))
                if (const auto custom = BottlesCustomPath(*yml))
                    if (const auto path = PathFromFile(*custom, home_.Home))
                        bottleDirs.push_back(*path);
        }
        for (const fs::path& dir : bottleDirs) {
            Searched(TManager::Bottles, dir);
            for (const std::string& entry : SortedEntries(dir)) {
                const fs::path bottle = dir / entry;
                std::string name = entry;
                if (const auto yml = ReadSmallFile(bottle / "bottle.yml", kMaxDataFileBytes))
                    if (auto named = BottleName(*yml))
                        name = std::move(*named);
                Add(TManager::Bottles, name, bottle);
            }
        }
    }

    void Lutris()
    {
        // Older versions kept the game files below the configuration folder; the Flatpak
        // keeps both below its own folder.
        const fs::path flatpak = home_.Home / kLutrisFlatpak;
        for (const fs::path& dir : { home_.DataHome / "lutris/games", home_.ConfigHome / "lutris/games",
                 flatpak / "data/lutris/games", flatpak / "config/lutris/games" }) {
            Searched(TManager::Lutris, dir);
            for (const std::string& entry : SortedEntries(dir)) {
                if (!EndsWith(entry, ".yml"))
                    continue;
                const auto yml = ReadSmallFile(dir / entry, kMaxDataFileBytes);
                const auto prefix = yml ? LutrisGamePrefix(*yml) : std::nullopt;
                const auto path = prefix ? PathFromFile(*prefix, home_.Home) : std::nullopt;
                if (path)
                    Add(TManager::Lutris, LutrisSlug(entry), *path);
            }
        }
        AddEach(TManager::Lutris, home_.Home / "Games");
    }

    void Heroic()
    {
        // The prefixes Heroic makes by default (newer versions one level deeper), then the
        // one each game's settings name, of the native and the Flatpak Heroic.
        const fs::path prefixes = home_.Home / "Games/Heroic/Prefixes";
        AddEach(TManager::Heroic, prefixes / "default");
        AddEach(TManager::Heroic, prefixes);
        for (const fs::path& config : { home_.ConfigHome / "heroic", home_.Home / kHeroicFlatpakConfig }) {
            const fs::path dir = config / "GamesConfig";
            Searched(TManager::Heroic, dir);
            for (const std::string& entry : SortedEntries(dir)) {
                if (!EndsWith(entry, ".json"))
                    continue;
                const auto json = ReadSmallFile(dir / entry, kMaxDataFileBytes);
                if (!json)
                    continue;
                for (const std::string& named : HeroicWinePrefixes(*json)) {
                    const auto path = PathFromFile(named, home_.Home);
                    if (!path)
                        continue;
                    // A Proton prefix keeps Wine's files in pfx/.
                    Add(TManager::Heroic, path->filename().string(), *path);
                    Add(TManager::Heroic, path->filename().string(), *path / "pfx");
                }
            }
        }
    }

    void PlayOnLinux() { AddEach(TManager::PlayOnLinux, home_.Home / ".PlayOnLinux/wineprefix"); }

    void Steam()
    {
        std::vector<fs::path> roots { home_.Home / ".local/share/Steam" };
        if (home_.DataHome / "Steam" != roots.front())
            roots.push_back(home_.DataHome / "Steam");
        roots.push_back(home_.Home / ".steam/steam");
        roots.push_back(home_.Home / kSteamFlatpakRoot);
        roots.push_back(home_.Home / kSteamSnapRoot);

        // Every library once, however many roots (often links to one another) list it.
        std::vector<fs::path> libraries;
        std::set<Platform::TFileIdentity> seenLibraries;
        const auto addLibrary = [&](const fs::path& library) {
            if (libraries.size() >= kMaxSteamLibraries
                || Platform::PathInfo(library, true).Kind != Platform::TEntryKind::Directory)
                return;
            if (const auto identity = Platform::IdentityOf(library);
                identity && seenLibraries.insert(*identity).second)
                libraries.push_back(library);
        };
        for (const fs::path& root : roots) {
            Searched(TManager::Steam, root);
            addLibrary(root);
            for (const char* vdf : { "steamapps/libraryfolders.vdf", "config/libraryfolders.vdf" }) {
                if (const auto text = ReadSmallFile(root / vdf, kMaxDataFileBytes))
                    for (const fs::path& listed : SteamLibraryPaths(*text))
                        if (listed.is_absolute())
                            addLibrary(listed.lexically_normal());
            }
        }
        for (const fs::path& library : libraries) {
            const fs::path compatdata = library / "steamapps/compatdata";
            if (std::find(roots.begin(), roots.end(), library) == roots.end())
                Searched(TManager::Steam, library);
            for (const std::string& appId : SortedEntries(compatdata))
                Add(TManager::Steam, SteamGameName(libraries, appId), compatdata / appId / "pfx");
        }
    }

    // The game's name from its manifest in whichever library holds it; else the app id.
    static std::string SteamGameName(const std::vector<fs::path>& libraries, const std::string& appId)
    {
        if (appId.find_first_not_of("0123456789") != std::string::npos)
            return appId;
        for (const fs::path& library : libraries) {
            const auto acf
                = ReadSmallFile(library / "steamapps" / ("appmanifest_" + appId + ".acf"), kMaxDataFileBytes);
            if (acf)
                if (auto name = SteamAppName(*acf))
                    return *name;
        }
        return appId;
    }

    void CrossOver() { AddEach(TManager::CrossOver, home_.Home / ".cxoffice"); }

    // Each folder inside dir, named after itself.
    void AddEach(TManager manager, const fs::path& dir)
    {
        Searched(manager, dir);
        for (const std::string& entry : SortedEntries(dir))
            Add(manager, entry, dir / entry);
    }

    void Searched(TManager manager, const fs::path& dir) { result_.Searched.push_back({ manager, dir }); }

    // A folder with a user.reg is a candidate; other folders (a native game in ~/Games)
    // are no Wine prefixes at all.
    void Add(TManager manager, const std::string& name, const fs::path& prefix)
    {
        if (Platform::PathInfo(prefix, true).Kind != Platform::TEntryKind::Directory)
            return;
        if (!Platform::PathInfo(prefix / "user.reg").Exists())
            return;
        const auto identity = Platform::IdentityOf(prefix);
        if (!identity || !seen_.insert(*identity).second)
            return;
        result_.Candidates.push_back({ manager, DisplayName(name), prefix, CheckOne(hiveCheck_, prefix) });
    }

    const THome& home_;
    THiveCheck hiveCheck_;
    std::set<Platform::TFileIdentity> seen_;
    TDiscovery result_;
};

fs::path AbsoluteFromEnvironment(const char* name, const fs::path& fallback)
{
    const char* value = std::getenv(name);
    if (value && *value && fs::path(value).is_absolute())
        return value;
    return fallback;
}

} // namespace

const char* ManagerName(TManager manager)
{
    switch (manager) {
    case TManager::Wine:
        return "Wine";
    case TManager::Winetricks:
        return "winetricks";
    case TManager::Bottles:
        return "Bottles";
    case TManager::Lutris:
        return "Lutris";
    case TManager::Heroic:
        return "Heroic";
    case TManager::PlayOnLinux:
        return "PlayOnLinux";
    case TManager::Steam:
        return "Steam";
    case TManager::CrossOver:
        return "CrossOver";
    }
    return "?";
}

THome THome::Below(fs::path home)
{
    THome result;
    result.DataHome = home / ".local/share";
    result.ConfigHome = home / ".config";
    result.Home = std::move(home);
    return result;
}

THome THome::FromEnvironment()
{
    std::string homeDir;
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        homeDir = home;
    else
        homeDir = Platform::AccountHomeFolder().string();
    THome result = Below(homeDir);
    result.DataHome = AbsoluteFromEnvironment("XDG_DATA_HOME", result.DataHome);
    result.ConfigHome = AbsoluteFromEnvironment("XDG_CONFIG_HOME", result.ConfigHome);
    return result;
}

std::vector<TCandidate> TDiscovery::WithPlanner() const
{
    std::vector<TCandidate> found;
    std::copy_if(Candidates.begin(), Candidates.end(), std::back_inserter(found),
        [](const TCandidate& candidate) { return candidate.HoldsPlanner(); });
    return found;
}

TDiscovery DiscoverPrefixes(const THome& home)
{
    return TSearch(home).Run();
}

TPlannerState CheckPrefix(const fs::path& prefix)
{
    THiveCheck check;
    return CheckOne(check, prefix);
}

} // namespace Discovery
