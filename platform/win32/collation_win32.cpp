// SPDX-License-Identifier: MIT
// Caption order as a sorted combo box of the language orders its lines: CompareStringEx
// with NORM_IGNORECASE (case ignored, accents kept).
#include "collation.h"

#include "widestring.h"

#include <windows.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace Platform {

struct TCaptionCollator::TImpl {
    const wchar_t* Locale = L"en-US";
};

TCaptionCollator::TCaptionCollator(TCollationLanguage language)
    : impl_(std::make_unique<TImpl>())
{
    impl_->Locale = language == TCollationLanguage::German ? L"de-DE" : L"en-US";
}

TCaptionCollator::~TCaptionCollator() = default;

int TCaptionCollator::Compare(std::string_view a, std::string_view b) const
{
    const std::wstring wideA = Win32::WideFromCp1252(a);
    const std::wstring wideB = Win32::WideFromCp1252(b);
    constexpr std::size_t kMaxUnits = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (wideA.size() > kMaxUnits || wideB.size() > kMaxUnits)
        throw std::length_error("caption too long to compare");
    const int result = CompareStringEx(impl_->Locale, NORM_IGNORECASE, wideA.data(),
        static_cast<int>(wideA.size()), wideB.data(), static_cast<int>(wideB.size()), nullptr, nullptr, 0);
    if (result == 0)
        throw std::runtime_error("CompareStringEx failed: " + Win32::ErrorText(GetLastError()));
    return result - CSTR_EQUAL;
}

// Through CompareStringEx itself: the order is then the one Compare gives by construction.
std::vector<std::uint32_t> TCaptionCollator::StableOrder(std::size_t count, const TTextAt& textAt) const
{
    return StableOrderByCompare(*this, count, textAt);
}

} // namespace Platform
