// SPDX-License-Identifier: MIT
#include "processprobe.h"

#include "widestring.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>

namespace Platform::Win32 {

namespace {

// Closes a kernel handle on every way out.
class THandle final {
public:
    explicit THandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
    {
    }
    ~THandle()
    {
        if (handle_)
            CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Up to the longest path the wide calls take.
constexpr DWORD kMaxPathUnits = 32768;

std::wstring WithoutLongPathPrefix(std::wstring path)
{
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\??\\", 0) == 0)
        return path.substr(4);
    return path;
}

std::wstring Cleaned(std::wstring_view raw)
{
    std::wstring path(raw);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = WithoutLongPathPrefix(std::move(path));
    // Doubled separators go, except the two that open a share.
    std::wstring out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == L'\\' && i >= 2 && out.size() >= 1 && out.back() == L'\\')
            continue;
        out += path[i];
    }
    while (out.size() > 3 && out.back() == L'\\')
        out.pop_back();
    return out;
}

bool IsDrivePath(std::wstring_view path)
{
    return path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))
        && path[1] == L':' && path[2] == L'\\';
}

bool IsSharePath(std::wstring_view path)
{
    if (path.size() < 5 || path[0] != L'\\' || path[1] != L'\\' || path[2] == L'\\')
        return false;
    const std::size_t server = path.find(L'\\', 2);
    return server != std::wstring_view::npos && server + 1 < path.size();
}

std::wstring FullPath(const std::wstring& path)
{
    std::wstring out(kMaxPathUnits, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), kMaxPathUnits, out.data(), nullptr);
    if (length == 0 || length >= kMaxPathUnits)
        return path;
    out.resize(length);
    return out;
}

std::wstring LongPath(const std::wstring& path)
{
    std::wstring out(kMaxPathUnits, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), out.data(), kMaxPathUnits);
    if (length == 0 || length >= kMaxPathUnits)
        return path;
    out.resize(length);
    return out;
}

} // namespace

std::wstring ComparableFolder(std::wstring_view folder)
{
    std::wstring path = Cleaned(folder);
    if (!IsDrivePath(path) && !IsSharePath(path))
        return {};
    // Absolute already, so the full path only resolves "." and "..", never the current
    // directory.
    path = Cleaned(LongPath(FullPath(path)));
    return IsDrivePath(path) || IsSharePath(path) ? path : std::wstring();
}

bool ExecutableInside(std::wstring_view executable, std::wstring_view comparableFolder)
{
    if (comparableFolder.empty())
        return false;
    const std::wstring path = Cleaned(executable);
    const bool root = comparableFolder.back() == L'\\'; // "C:\"
    const std::size_t length = comparableFolder.size();
    if (path.size() <= length || (!root && path[length] != L'\\'))
        return false;
    return SameNameIgnoringCase(std::wstring_view(path).substr(0, length), comparableFolder);
}

std::vector<std::wstring> RunningExecutables()
{
    std::vector<std::wstring> executables;
    const THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Get())
        return executables;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof entry;
    std::wstring buffer(kMaxPathUnits, L'\0');
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0)
            continue;
        const THandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process.Get())
            continue;
        DWORD length = kMaxPathUnits;
        if (QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &length) && length > 0)
            executables.emplace_back(buffer.data(), length);
    }
    return executables;
}

bool ProcessRunsInside(std::string_view folder, const std::function<std::vector<std::wstring>()>& executables)
{
    const std::wstring comparable = ComparableFolder(WideFromCp1252(folder));
    if (comparable.empty())
        return false;
    for (const std::wstring& executable : executables())
        if (ExecutableInside(executable, comparable))
            return true;
    return false;
}

} // namespace Platform::Win32
