// SPDX-License-Identifier: MIT
#include "screenshotmode.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace Screenshot {

bool ArmFromEnvironment(QWidget& window)
{
    const QString file = qEnvironmentVariable("ZORVIK_SCREENSHOT");
    if (file.isEmpty())
        return false;
    // The previews are loaded before the window is shown; a short delay lets the window
    // be mapped and painted once, so the grab shows what a user sees.
    QTimer::singleShot(300, &window, [&window, file] {
        const bool saved = window.grab().save(file, "PNG");
        if (!saved)
            std::fprintf(stderr, "zorvik: cannot write the screenshot %s\n", qPrintable(file));
        // A modal message (no installation) would hold the event loop: close it first.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return true;
}

} // namespace Screenshot
