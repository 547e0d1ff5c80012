// SPDX-License-Identifier: MIT
#include "widestring.h"

#include "textutil.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace Platform::Win32 {

// Converts text between UTF-16 and the program's CP1252 or UTF-8, compares names and words system
// errors. CP1252 passes through the converters of textutil.h, UTF-8 through Win32 calls made
// twice, first to measure and then to fill. Those calls take int lengths, so a longer text throws
// std::length_error, whereas the name comparison just answers false.
std::wstring WideFromCp1252(std::string_view cp1252)
{
    const std::u16string units = Cp1252ToUtf16(cp1252);
    return std::wstring(units.begin(), units.end());
}

std::string Cp1252FromWide(std::wstring_view wide, bool* lossless)
{
    const std::u16string units(wide.begin(), wide.end());
    return Utf16ToCp1252(units, lossless);
}

namespace {

int CheckedLength(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("text too long");
    return static_cast<int>(size);
}

} // namespace

std::string Utf8FromWide(std::wstring_view wide)
{
    // The Win32 call treats a length of zero as an error, so empty text is answered here.
    if (wide.empty())
        return {};
    const int length = CheckedLength(wide.size());
    // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    // With an explicit input length the count includes no terminating null: one unit U+00E9 gives
    // 2 bytes.
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int length = CheckedLength(utf8.size());
    // Without MB_ERR_INVALID_CHARS an invalid sequence becomes U+FFFD.
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), units);
    return out;
}

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // An ordinal comparison goes unit by unit, so names of different lengths cannot match; with
    // equal sizes, one range check covers both casts below.
    if (a.size() != b.size() || a.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    return CompareStringOrdinal(
               a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE)
        == CSTR_EQUAL;
}

std::string ErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system writes the address of its own buffer into the pointer, hence
    // the cast; IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer)
        text = Cp1252FromWide(std::wstring_view(buffer, length));
    if (buffer)
        LocalFree(buffer);
    // System messages usually end in a full stop and line break; without them callers can append
    // text, as "Access is denied.\r\n" becomes "Access is denied".
    while (!text.empty()
        && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

} // namespace Platform::Win32
