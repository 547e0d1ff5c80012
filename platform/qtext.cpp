// SPDX-License-Identifier: MIT
// The Qt text conversions, in a file of their own: a program that never calls them (one
// that only reads a hive, say) links and loads no Qt library for the rest of textutil.
#include "qtext.h"

#include "textutil.h"

namespace Platform {

QString ToQString(std::string_view cp1252)
{
    return QString::fromStdU16String(Cp1252ToUtf16(cp1252));
}

std::string FromQString(const QString& text, bool* lossless)
{
    return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size())),
        lossless);
}

} // namespace Platform
