// SPDX-License-Identifier: MIT
#pragma once

// The program's CP1252 strings as Qt texts and back, for the Qt window and the Linux back
// end; the domain libraries never see a QString.

#include <QString>

#include <string>
#include <string_view>

namespace Platform {

QString ToQString(std::string_view cp1252);
// A character CP1252 lacks becomes kReplacementChar; *lossless (when given) tells whether
// that happened.
std::string FromQString(const QString& text, bool* lossless = nullptr);

} // namespace Platform
