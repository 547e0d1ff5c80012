// SPDX-License-Identifier: MIT
#pragma once

// The program's CP1252 strings and UTF-8 texts at the Win32 boundary, where everything is
// UTF-16 (wchar_t is a UTF-16 unit there). The conversions are the portable ones of
// textutil.h, so a character CP1252 lacks becomes what it becomes on Linux.

#include <string>
#include <string_view>

namespace Platform::Win32 {

std::wstring WideFromCp1252(std::string_view cp1252);
std::string Cp1252FromWide(std::wstring_view wide, bool* lossless = nullptr);

// UTF-8 and back; an unpaired surrogate becomes U+FFFD, as does an invalid UTF-8 sequence.
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);

// Whether two names are the same ignoring case, as the registry and NTFS compare them
// (Unicode simple case folding, unit by unit).
bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b);

// The system's message for a Win32 error code (GetLastError, LSTATUS), in CP1252.
std::string ErrorText(unsigned long code);

} // namespace Platform::Win32
