// SPDX-License-Identifier: MIT
#include "restorebundle.h"

#include "fileerror.h"
#include "textutil.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace Removal {

namespace {

constexpr int kManifestVersion = 1;

struct TStateName {
    TBundleState State;
    const char* Name;
};
constexpr TStateName kStateNames[] = { { TBundleState::Started, "started" },
    { TBundleState::Complete, "complete" }, { TBundleState::Failed, "failed" },
    { TBundleState::Undone, "undone" }, { TBundleState::Restored, "restored" },
    { TBundleState::Restoring, "restoring" } };

struct TRoleName {
    Platform::TFileRole Role;
    const char* Name;
};
constexpr TRoleName kRoleNames[] = { { Platform::TFileRole::Script, "script" },
    { Platform::TFileRole::Picture, "picture" }, { Platform::TFileRole::Surface, "surface" } };

struct TEntryKindName {
    TBundleEntryKind Kind;
    const char* Name;
};
constexpr TEntryKindName kEntryKindNames[] = { { TBundleEntryKind::ScriptRewrite, "rewrite" },
    { TBundleEntryKind::FileRemoval, "remove" }, { TBundleEntryKind::RegistryValue, "registry" } };

// The program's strings are CP1252; every byte has a Unicode character, so they go into
// JSON as text and come back unchanged.
QJsonValue Cp1252Json(const std::string& text)
{
    return QString::fromStdString(Platform::Cp1252ToUtf8(text));
}

std::string Cp1252FromJson(const QJsonValue& value)
{
    return Platform::Utf8ToCp1252(value.toString().toStdString());
}

// Host paths and hive lines are bytes: text when they are UTF-8, else hex under the key
// with "Hex" appended.
void PutBytes(QJsonObject& object, const QString& key, const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromStdString(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (!utf8.hasError() && bytes.find('\0') == std::string::npos)
        object.insert(key, text);
    else
        object.insert(key + "Hex", QString::fromLatin1(raw.toHex()));
}

std::string GetBytes(const QJsonObject& object, const QString& key)
{
    if (object.contains(key + "Hex"))
        return QByteArray::fromHex(object.value(key + "Hex").toString().toLatin1()).toStdString();
    return object.value(key).toString().toUtf8().toStdString();
}

// The prefix a manifest names, read without the rest of it: a damaged bundle is listed
// with its prefix when that much is readable.
std::optional<std::filesystem::path> ManifestPrefix(const std::string& bytes)
{
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    if (const auto hex = document.find("prefixHex"); hex != document.end() && hex->is_string()) {
        const QByteArray raw = QByteArray::fromHex(QByteArray::fromStdString(hex->get<std::string>()));
        return std::filesystem::path(raw.toStdString());
    }
    if (const auto text = document.find("prefix"); text != document.end() && text->is_string())
        return std::filesystem::path(text->get<std::string>());
    return std::nullopt;
}

TBundleState StateFromName(const QString& name)
{
    for (const auto& row : kStateNames)
        if (name == QLatin1String(row.Name))
            return row.State;
    throw EBundleError("Unknown bundle state \"" + name.toStdString() + "\"");
}

QJsonObject EntryJson(const TBundleEntry& entry)
{
    QJsonObject object;
    for (const auto& row : kEntryKindNames)
        if (row.Kind == entry.Kind)
            object.insert("action", QLatin1String(row.Name));
    if (entry.Kind == TBundleEntryKind::RegistryValue) {
        object.insert("key", Cp1252Json(entry.Key));
        object.insert("valueName", Cp1252Json(entry.ValueName));
        PutBytes(object, "lines", entry.Lines);
        return object;
    }
    for (const auto& row : kRoleNames)
        if (row.Role == entry.Role)
            object.insert("role", QLatin1String(row.Name));
    object.insert("windowsPath", Cp1252Json(entry.WindowsPath));
    PutBytes(object, "hostPath", entry.HostPath.string());
    object.insert("saved", QString::fromStdString(entry.Saved));
    if (!entry.OriginalSha256.empty())
        object.insert("originalSha256", QString::fromStdString(entry.OriginalSha256));
    if (!entry.WrittenSha256.empty())
        object.insert("writtenSha256", QString::fromStdString(entry.WrittenSha256));
    return object;
}

TBundleEntry EntryFromJson(const QJsonObject& object)
{
    TBundleEntry entry;
    const QString action = object.value("action").toString();
    bool known = false;
    for (const auto& row : kEntryKindNames)
        if (action == QLatin1String(row.Name)) {
            entry.Kind = row.Kind;
            known = true;
        }
    if (!known)
        throw EBundleError("Unknown bundle entry \"" + action.toStdString() + "\"");
    if (entry.Kind == TBundleEntryKind::RegistryValue) {
        entry.Key = Cp1252FromJson(object.value("key"));
        entry.ValueName = Cp1252FromJson(object.value("valueName"));
        entry.Lines = GetBytes(object, "lines");
        return entry;
    }
    const QString role = object.value("role").toString();
    for (const auto& row : kRoleNames)
        if (role == QLatin1String(row.Name))
            entry.Role = row.Role;
    entry.WindowsPath = Cp1252FromJson(object.value("windowsPath"));
    entry.HostPath = GetBytes(object, "hostPath");
    entry.Saved = object.value("saved").toString().toStdString();
    entry.OriginalSha256 = object.value("originalSha256").toString().toStdString();
    entry.WrittenSha256 = object.value("writtenSha256").toString().toStdString();
    // A saved name is one plain name below files/: a manifest must not point elsewhere.
    if (entry.Saved.empty() || entry.Saved.find('/') != std::string::npos || entry.Saved == "."
        || entry.Saved == "..")
        throw EBundleError("Invalid saved file name in a bundle entry");
    if (entry.HostPath.empty() || !entry.HostPath.is_absolute())
        throw EBundleError("Invalid host path in a bundle entry");
    return entry;
}

} // namespace

const char* BundleStateName(TBundleState state)
{
    for (const auto& row : kStateNames)
        if (row.State == state)
            return row.Name;
    return "";
}

std::filesystem::path DefaultBundleRoot()
{
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env)
            home = env;
        else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "zorvik" / "deleted";
}

std::string BundleFolderName(const TBundleManifest& manifest)
{
    // "2026-12-22T07:31:12.345Z" -> "20261222T073112.345Z": sorts by time, no colons.
    std::string time;
    for (const char c : manifest.StartTime)
        if (c != '-' && c != ':')
            time += c;
    std::string safe;
    for (const char c : manifest.BlockName) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || c == '_' || c == '-' || c == '.';
        safe += plain ? c : '_';
        if (safe.size() >= 64)
            break;
    }
    if (safe.empty() || safe.front() == '.')
        safe.insert(safe.begin(), '_');
    return time + "-" + (manifest.Kind == TItemKind::Furniture ? "furniture" : "gadget") + "-" + safe;
}

std::string Sha256Hex(std::string_view bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

void SaveManifest(const std::filesystem::path& bundleDir, const TBundleManifest& manifest)
{
    QJsonObject object;
    object.insert("version", kManifestVersion);
    PutBytes(object, "prefix", manifest.Prefix.string());
    object.insert("kind", manifest.Kind == TItemKind::Furniture ? "furniture" : "gadget");
    object.insert("valueName", Cp1252Json(manifest.ValueName));
    object.insert("displayText", Cp1252Json(manifest.DisplayText));
    object.insert("blockName", Cp1252Json(manifest.BlockName));
    object.insert("started", QString::fromStdString(manifest.StartTime));
    object.insert("state", QLatin1String(BundleStateName(manifest.State)));
    QJsonArray entries;
    for (const TBundleEntry& entry : manifest.Entries)
        entries.append(EntryJson(entry));
    object.insert("entries", entries);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    Platform::AtomicWriteFile(bundleDir / kManifestName, std::string_view(json.constData(), json.size()));
}

TBundleManifest LoadManifest(const std::filesystem::path& bundleDir)
{
    const auto file = bundleDir / kManifestName;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > kMaxManifestBytes)
        throw EBundleError(file.string() + ": the manifest is larger than 16 MiB");
    const std::string bytes = Platform::ReadFileBytes(file);
    if (bytes.size() > kMaxManifestBytes)
        throw EBundleError(file.string() + ": the manifest is larger than 16 MiB");
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EBundleError(file.string() + ": " + error.errorString().toStdString());
    const QJsonObject object = document.object();
    if (object.value("version").toInt() != kManifestVersion)
        throw EBundleError(file.string() + ": not a restore bundle of this version");
    TBundleManifest manifest;
    manifest.Prefix = GetBytes(object, "prefix");
    manifest.Kind = object.value("kind").toString() == "gadget" ? TItemKind::Gadget : TItemKind::Furniture;
    manifest.ValueName = Cp1252FromJson(object.value("valueName"));
    manifest.DisplayText = Cp1252FromJson(object.value("displayText"));
    manifest.BlockName = Cp1252FromJson(object.value("blockName"));
    manifest.StartTime = object.value("started").toString().toStdString();
    manifest.State = StateFromName(object.value("state").toString());
    for (const QJsonValue& entry : object.value("entries").toArray())
        manifest.Entries.push_back(EntryFromJson(entry.toObject()));
    return manifest;
}

namespace {

bool NewerFirst(const TBundleInfo& a, const TBundleInfo& b)
{
    if (a.Manifest.StartTime != b.Manifest.StartTime)
        return a.Manifest.StartTime > b.Manifest.StartTime;
    return a.Id > b.Id;
}

// The prefix a manifest that cannot be loaded names, when its JSON can be read that far.
std::optional<std::filesystem::path> PrefixOfDamaged(const std::filesystem::path& dir)
{
    try {
        const auto file = dir / kManifestName;
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > kMaxManifestBytes || ec)
            return std::nullopt;
        return ManifestPrefix(Platform::ReadFileBytes(file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool HoldsSavedFiles(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(dir / kSavedFilesFolder, ec);
    return !ec && it != std::filesystem::directory_iterator();
}

} // namespace

TBundleListing ReadBundleRoot(const std::filesystem::path& root)
{
    TBundleListing listing;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_symlink(entryError) || !it->is_directory(entryError))
            continue;
        const std::filesystem::path dir = it->path();
        const std::string id = dir.filename().string();
        std::error_code manifestError;
        const bool hasManifest = std::filesystem::symlink_status(dir / kManifestName, manifestError).type()
            != std::filesystem::file_type::not_found;
        if (!hasManifest) {
            // A deletion cut off before its first record has saved nothing: no bundle.
            if (HoldsSavedFiles(dir))
                listing.Damaged.push_back({ dir, id, "manifest.json is missing", std::nullopt });
            continue;
        }
        try {
            TBundleInfo info;
            info.Dir = dir;
            info.Id = id;
            info.Manifest = LoadManifest(dir);
            listing.Bundles.push_back(std::move(info));
        } catch (const Platform::EFileError& error) {
            listing.Damaged.push_back({ dir, id, error.Reason(), PrefixOfDamaged(dir) });
        } catch (const std::exception& error) {
            std::string reason = error.what();
            // The reason without the manifest's path, which the listing gives.
            const std::string path = (dir / kManifestName).string() + ": ";
            if (reason.rfind(path, 0) == 0)
                reason.erase(0, path.size());
            listing.Damaged.push_back({ dir, id, reason, PrefixOfDamaged(dir) });
        }
    }
    std::sort(listing.Bundles.begin(), listing.Bundles.end(), NewerFirst);
    std::sort(listing.Damaged.begin(), listing.Damaged.end(),
        [](const TDamagedBundle& a, const TDamagedBundle& b) { return a.Id > b.Id; });
    return listing;
}

std::vector<TBundleInfo> ListBundles(const std::filesystem::path& root)
{
    return ReadBundleRoot(root).Bundles;
}

bool SamePrefix(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, ec);
    std::error_code other;
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, other);
    if (ec || other)
        return a.lexically_normal() == b.lexically_normal();
    return left.lexically_normal() == right.lexically_normal();
}

TBundleListing ReadPrefixBundles(const std::filesystem::path& root, const std::filesystem::path& prefix)
{
    TBundleListing all = ReadBundleRoot(root);
    TBundleListing mine;
    for (TBundleInfo& bundle : all.Bundles)
        if (SamePrefix(bundle.Manifest.Prefix, prefix))
            mine.Bundles.push_back(std::move(bundle));
    for (TDamagedBundle& damaged : all.Damaged)
        if (!damaged.Prefix || SamePrefix(*damaged.Prefix, prefix))
            mine.Damaged.push_back(std::move(damaged));
    return mine;
}

std::optional<TBundleInfo> FindInterruptedBundle(
    const std::filesystem::path& root, const std::filesystem::path& prefix)
{
    for (TBundleInfo& info : ReadPrefixBundles(root, prefix).Bundles)
        if (info.Manifest.State == TBundleState::Started || info.Manifest.State == TBundleState::Restoring)
            return std::move(info);
    return std::nullopt;
}

void MarkBundle(const std::filesystem::path& bundleDir, TBundleState state)
{
    TBundleManifest manifest = LoadManifest(bundleDir);
    manifest.State = state;
    SaveManifest(bundleDir, manifest);
}

void PruneBundles(const std::filesystem::path& root, const std::filesystem::path& prefix,
    const std::filesystem::path& keepDir, std::size_t keep)
{
    const std::vector<TBundleInfo> bundles = ReadPrefixBundles(root, prefix).Bundles;
    for (std::size_t i = keep; i < bundles.size(); ++i) {
        const TBundleInfo& bundle = bundles[i];
        const TBundleState state = bundle.Manifest.State;
        if (state == TBundleState::Started || state == TBundleState::Restoring)
            continue;
        std::error_code ec;
        if (!keepDir.empty() && std::filesystem::equivalent(bundle.Dir, keepDir, ec))
            continue;
        std::filesystem::remove_all(bundle.Dir, ec);
    }
}

} // namespace Removal
