// SPDX-License-Identifier: MIT
#pragma once

// Whether the planner runs: on Windows no server holds its registry, so the sign is a
// process whose executable lies inside the planner's folder (its PathName).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Win32 {

// A folder as the planner's PathName gives it, made comparable: separators as
// backslashes, no "\\?\" form, no doubled or trailing separator, "." and ".." resolved,
// short names made long where the folder exists. Empty when the path is not absolute
// (a drive path "C:\..." or a share "\\server\share\..."): it names nothing.
std::wstring ComparableFolder(std::wstring_view folder);

// Whether executable (a full path, as QueryFullProcessImageNameW gives it) lies inside
// folder (made comparable) at any depth; names compare ignoring case, as NTFS does.
bool ExecutableInside(std::wstring_view executable, std::wstring_view comparableFolder);

// The full executable paths of the processes running now, this one left out; those that
// cannot be asked (other users', protected ones) are not there.
std::vector<std::wstring> RunningExecutables();

// Whether one of the executables lies inside folder (CP1252, as the registry gives it).
// An empty or relative folder names nothing: false.
bool ProcessRunsInside(std::string_view folder,
    const std::function<std::vector<std::wstring>()>& executables = RunningExecutables);

} // namespace Platform::Win32
