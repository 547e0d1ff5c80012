// SPDX-License-Identifier: MIT
#include "applicationicon.h"

#include <QSize>

namespace Desktop {

QString ApplicationId()
{
    return QStringLiteral(ZORVIK_APP_ID);
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size needs a matching resource file: 16 is loaded from :/icons/16.png and registered as
    // 16 by 16.
    for (int size : { 16, 32, 48, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Desktop
