// SPDX-License-Identifier: MIT
#include "deletionplan.h"

#include "assetdeletion.h"
#include "entrydeletion.h"
#include "itemheader.h"
#include "nameset.h"

#include "fileerror.h"
#include "folderhandle.h"
#include "registry.h"
#include "textutil.h"
#include "wineserverprobe.h"
#include "writechecks.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

namespace Removal {

namespace {

using TEventKind = TPlanRecorder::TEventKind;

// Folds both halves to lower case, so a value recorded as deleted is found again under another
// ASCII spelling: "Sofa1" and "SOFA1" under the same key give one entry in values_.
std::pair<std::string, std::string> ValueKey(std::string_view key, std::string_view valueName)
{
    return { Platform::LowerAscii(key), Platform::LowerAscii(valueName) };
}

// Takes what follows the last backslash: "C:\P\JPG\sub\a.jpg" gives "a.jpg". A path without a
// backslash comes back whole, and one that ends in a backslash gives an empty name.
std::string FileNameOf(std::string_view windowsPath)
{
    const std::size_t slash = windowsPath.rfind('\\');
    return std::string(slash == std::string_view::npos ? windowsPath : windowsPath.substr(slash + 1));
}

// The item's blocks among a script's lines as they stood before the change.
std::vector<TPlannedBlock> ItemBlocks(const Platform::TTextLines& lines, std::string_view blockName)
{
    const TItemHeader itemHeader(blockName);
    std::vector<TPlannedBlock> blocks;
    // The ranges only: the names went into the lists when the scan read the blocks. The
    // lines stay as read, so no copy of them is made to mark.
    const std::vector<TScriptBlock> collected = CollectBlockRanges(lines);
    for (const TScriptBlock& block : collected)
        if (itemHeader.Names(block.HeaderName) || collected.size() == 1)
            blocks.push_back({ block.HeaderName, block.FirstLine + 1, block.EndLine });
    return blocks;
}

} // namespace

Platform::TTextLines TPlanRecorder::CurrentLines(
    const std::filesystem::path& file, std::string_view displayName) const
{
    const auto found = scripts_.find(file.string());
    if (found == scripts_.end())
        return Inner().LoadHostLines(file, displayName);
    // Recorded lines read back as their save would write them, TABs marked as blanks too.
    return found->second.Removed ? Platform::TTextLines()
                                 : Platform::TTextLines(found->second.Lines.JoinCrLf());
}

Platform::TTextLines TPlanRecorder::LinesBefore(
    const std::filesystem::path& file, std::string_view displayName, const Platform::TTextLines* lines) const
{
    const std::shared_ptr<const std::string> last
        = lines ? lastRead_.Of(file.string(), *lines) : lastRead_.Of(file.string());
    if (last && !scripts_.contains(file.string())) {
        if (lastFile_ == file.string() && lastLines_.Bytes() == last) {
            lastFile_.clear();
            Platform::TTextLines before = std::move(lastLines_);
            lastLines_ = Platform::TTextLines();
            return before;
        }
        return Platform::TTextLines(last);
    }
    return CurrentLines(file, displayName);
}

std::string TPlanRecorder::LoadHostBytes(
    const std::filesystem::path& file, std::string_view displayName) const
{
    // A recorded script reads as its recorded lines would be saved.
    const auto found = scripts_.find(file.string());
    if (found == scripts_.end())
        return Inner().LoadHostBytes(file, displayName);
    return found->second.Removed ? std::string() : found->second.Lines.JoinCrLf();
}

// A recorded script is handed over in one piece, so the answer of consume has no further piece to
// stop and buffer stays untouched. When there are no bytes, consume is not called at all.
void TPlanRecorder::ReadHostBytes(const std::filesystem::path& file, std::string_view displayName,
    std::string& buffer, const std::function<bool(std::string_view)>& consume) const
{
    const auto found = scripts_.find(file.string());
    if (found == scripts_.end())
        return Inner().ReadHostBytes(file, displayName, buffer, consume);
    const std::string bytes = LoadHostBytes(file, displayName);
    if (!bytes.empty())
        consume(bytes);
}

Platform::TTextLines TPlanRecorder::LoadHostLines(
    const std::filesystem::path& file, std::string_view displayName) const
{
    // A script file the plan has removed holds nothing for a later item: the real scan
    // would not meet it at all, and an empty file has no header and no block.
    if (scripts_.contains(file.string()))
        return CurrentLines(file, displayName);
    Platform::TTextLines lines = Inner().LoadHostLines(file, displayName);
    lastRead_.Remember(file.string(), lines);
    lastFile_ = file.string();
    lastLines_ = lines;
    return lines;
}

void TPlanRecorder::SaveHostLines(
    const std::filesystem::path& file, std::string_view displayName, const Platform::TTextLines& lines) const
{
    // The real save refuses a read-only file before it writes anything.
    const Platform::TEntryInfo info = Platform::PathInfo(file, true);
    if (info.Exists() && info.Kind != Platform::TEntryKind::Directory && info.ReadOnly)
        throw Platform::EFileError(std::string(displayName), std::strerror(EACCES));
    TEvent event;
    event.Kind = TEventKind::ScriptSaved;
    event.Role = Platform::TFileRole::Script;
    event.DisplayName = displayName;
    event.HostPath = file;
    event.Before = LinesBefore(file, displayName, &lines);
    event.After = lines;
    TScriptState& state = scripts_[file.string()];
    state.Removed = false;
    state.Lines = lines;
    events_.push_back(std::move(event));
}

bool TPlanRecorder::RemoveFile(const Platform::TFileRemoval& file) const
{
    const std::string key = file.HostPath.string();
    if (removed_.contains(key))
        return false;
    // The disk's rule: a directory never goes, a read-only file stays, a link goes itself.
    const Platform::TEntryInfo info = Platform::EntryInfo(file.Folder, file.EntryName);
    if (!info.Exists() || info.Kind == Platform::TEntryKind::Directory)
        return false;
    TEvent event;
    event.Role = file.Role;
    event.DisplayName = file.DisplayName;
    event.HostPath = file.HostPath;
    // The disk would refuse it: a read-only file, or a folder that does not let us remove
    // entries. It stays, and the plan says so.
    if (info.ReadOnly || !Platform::RemovalAllowed(file, info)) {
        event.Kind = TEventKind::FileKept;
        events_.push_back(std::move(event));
        return false;
    }
    event.Kind = TEventKind::FileRemoved;
    if (file.Role == Platform::TFileRole::Script) {
        event.Before = LinesBefore(file.HostPath, file.DisplayName, nullptr);
        TScriptState& state = scripts_[key];
        state.Removed = true;
        state.Lines = Platform::TTextLines();
    }
    removed_[key] = true;
    events_.push_back(std::move(event));
    return true;
}

bool TPlanRecorder::MoveFileOut(
    const Platform::TFileRemoval& file, const Platform::TFolderHandle&, const std::string&) const
{
    return RemoveFile(file);
}

Platform::TValueRemoval TPlanRecorder::DeleteRegistryValue(
    std::string_view key, std::string_view valueName) const
{
    TEvent event;
    event.DisplayName = key;
    event.ValueName = valueName;
    if (Platform::WineServerRunning(Prefix())) {
        event.Kind = TEventKind::PlannerRunning;
        events_.push_back(std::move(event));
        return Platform::TValueRemoval::HostRunning;
    }
    bool exists = !values_.contains(ValueKey(key, valueName));
    if (exists) {
        Platform::TRegistry registry(Prefix());
        exists = registry.OpenKeyReadOnly(key, valueName) && registry.ValueExists(valueName);
        if (exists) {
            try {
                event.ValueData = registry.ReadString(valueName);
            } catch (const Platform::ERegistryError&) {
                // Not text: the name is what the plan shows.
            }
        }
    }
    event.Kind = exists ? TEventKind::ValueRemoved : TEventKind::ValueMissing;
    if (exists)
        values_[ValueKey(key, valueName)] = true;
    events_.push_back(std::move(event));
    return exists ? Platform::TValueRemoval::Removed : Platform::TValueRemoval::NotThere;
}

int TDeletionPlan::ScriptsChanged() const
{
    int count = 0;
    for (const TPlannedScript& script : Scripts)
        count += script.Action == TPlannedScript::TAction::Rewrite;
    return count;
}

// Refused entries are left out because a read-only script is planned as Delete but stays on disk.
// Two deletions with one refused count as 1.
int TDeletionPlan::ScriptsDeleted() const
{
    int count = 0;
    for (const TPlannedScript& script : Scripts)
        count += script.Action == TPlannedScript::TAction::Delete && !script.Refused;
    return count;
}

// Counts only files that would go; a kept file stays in Files with Refused set.
int TDeletionPlan::FilesOf(TPlannedAssetKind kind) const
{
    int count = 0;
    for (const TPlannedFile& file : Files)
        count += file.Kind == kind && !file.Refused;
    return count;
}

TDeletionPlan PlanDeletion(
    TPlanRecorder& recorder, const TDeleteRequest& request, const std::function<void()>& processMessages)
{
    TDeletionPlan plan;
    plan.Request = request;
    const auto& events = recorder.Events();

    // The workflow's steps after the question, in its order, on the recording view.
    Platform::CheckHiveWritable(recorder.Prefix());
    TAssetLists lists;
    std::size_t mark = events.size();
    plan.ScanResult = ScanScripts(recorder, request.ImportDir, request.BlockName, lists, processMessages);
    for (std::size_t i = mark; i < events.size(); ++i) {
        const TPlanRecorder::TEvent& event = events[i];
        if (event.Role != Platform::TFileRole::Script)
            continue;
        TPlannedScript script;
        script.WindowsPath = event.DisplayName;
        script.HostPath = event.HostPath;
        script.Action = event.Kind == TEventKind::ScriptSaved ? TPlannedScript::TAction::Rewrite
                                                              : TPlannedScript::TAction::Delete;
        script.Refused = event.Kind == TEventKind::FileKept;
        if (event.Kind == TEventKind::FileKept)
            script.OldLines = recorder.LoadHostLines(event.HostPath, event.DisplayName);
        else
            recorder.TakeLines(i, script.OldLines, script.NewLines);
        script.Blocks = ItemBlocks(script.OldLines, request.BlockName);
        plan.Scripts.push_back(std::move(script));
    }
    if (plan.ScanResult == TScanResult::ScriptNotDeleted) {
        plan.StopsAfterScan = true;
        return plan;
    }

    // One list of names searched in one folder: what went, what stays, what matched nothing.
    // The names come each once (a block may reference one millions of times); names that
    // differ only in ASCII case are one name here, the first one standing for them.
    const auto collect = [&](TPlannedAssetKind kind, const std::string& folder,
                             const std::vector<std::string>& names, std::size_t from) {
        TNameSet met(names.size());
        std::string lower;
        const auto lowered = [&lower](std::string_view name) -> std::string_view {
            lower.assign(name);
            for (char& c : lower)
                c = Platform::LowerAscii(c);
            return lower;
        };
        for (std::size_t i = from; i < events.size(); ++i) {
            const TPlanRecorder::TEvent& event = events[i];
            if (event.Kind != TEventKind::FileRemoved && event.Kind != TEventKind::FileKept)
                continue;
            plan.Files.push_back(
                { kind, event.DisplayName, event.HostPath, event.Kind == TEventKind::FileKept });
            met.Insert(lowered(FileNameOf(event.DisplayName)));
        }
        for (const std::string& name : names)
            if (met.Insert(lowered(name)))
                plan.Unmatched.push_back({ kind, name, { folder } });
    };
    const std::string jpgDir = request.AgencyDir + "JPG\\";
    const std::string bmpDir = request.AgencyDir + "BMP\\";
    const std::string srfDir = request.AgencyDir + "Srf\\";
    const auto inTree = [&](TPlannedAssetKind kind, const std::string& folder, const TNameList& list) {
        if (list.empty())
            return;
        mark = events.size();
        const std::vector<std::string> names = list.Distinct();
        DeleteFilesInTree(recorder, folder, names);
        collect(kind, folder, names, mark);
    };
    inTree(TPlannedAssetKind::Texture, jpgDir, lists.Jpegs);
    inTree(TPlannedAssetKind::Texture, bmpDir, lists.Bmps);
    if (!lists.Previews.empty()) {
        // A preview is looked for under both trees; only a name found in neither is unmatched.
        mark = events.size();
        const std::vector<std::string> jpgNames = Platform::WithSuffix(lists.Previews, ".jpg");
        const std::vector<std::string> bmpNames = Platform::WithSuffix(lists.Previews, ".bmp");
        DeleteFilesInTree(recorder, jpgDir, jpgNames);
        DeleteFilesInTree(recorder, bmpDir, bmpNames);
        collect(TPlannedAssetKind::Preview, jpgDir, {}, mark);
        std::map<std::string, bool> met;
        for (const TPlannedFile& file : plan.Files)
            if (file.Kind == TPlannedAssetKind::Preview)
                met[Platform::LowerAscii(FileNameOf(file.WindowsPath))] = true;
        std::set<std::string> told;
        for (std::size_t i = 0; i < lists.Previews.size(); ++i)
            if (!met.contains(Platform::LowerAscii(jpgNames[i]))
                && !met.contains(Platform::LowerAscii(bmpNames[i]))
                && told.insert(Platform::LowerAscii(lists.Previews[i])).second)
                plan.Unmatched.push_back(
                    { TPlannedAssetKind::Preview, lists.Previews[i], { jpgDir, bmpDir } });
    }
    if (!lists.Surfaces.empty()) {
        mark = events.size();
        // One listing of the folder for all names, each once, as the deletion does.
        const std::vector<std::string> surfaces = lists.Surfaces.Distinct();
        DeleteSurfaceFiles(recorder, request.AgencyDir, surfaces);
        collect(TPlannedAssetKind::Surface, srfDir, surfaces, mark);
    }

    mark = events.size();
    plan.Entry.Key = EntryKey(request.Kind);
    plan.Entry.ValueName = request.ValueName;
    plan.Entry.Result = DeleteEntry(recorder, request.Kind, request.ValueName);
    for (std::size_t i = mark; i < events.size(); ++i)
        if (events[i].Kind == TEventKind::ValueRemoved)
            plan.Entry.ValueData = events[i].ValueData;
    return plan;
}

} // namespace Removal
