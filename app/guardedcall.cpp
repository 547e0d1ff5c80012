// SPDX-License-Identifier: MIT
#include "guardedcall.h"

#include "qtext.h"
#include "texts.h"
#include "textutil.h"

#include <QMessageBox>
#include <QStringDecoder>

namespace Guarded {

namespace {

// Messages carry host paths (UTF-8) or the program's own strings (CP1252).
QString MessageText(const char* what)
{
    const QByteArray bytes(what);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Platform::ToQString(bytes.toStdString());
}

} // namespace

void ShowStandardError(QWidget* parent, const std::exception& error)
{
    QMessageBox::critical(parent, QString::fromLatin1(Texts::kProgramName), MessageText(error.what()));
}

} // namespace Guarded
