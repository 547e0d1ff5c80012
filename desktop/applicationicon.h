// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

namespace Desktop {

// The reverse-DNS id the desktop entry, the AppStream metainfo and the installed icon are
// named after. Given to QGuiApplication::setDesktopFileName so that task bars and Wayland
// compositors match the running window with its menu entry.
QString ApplicationId();

// The application's icon at every rendered size (16 to 256 pixels), from the program's
// own resources: the window shows it whether or not the icon theme has it installed.
QIcon ApplicationIcon();

} // namespace Desktop
