// SPDX-License-Identifier: MIT
#include "guardedcall.h"

#include "dialoglayout.h"
#include "qtext.h"
#include "texts.h"
#include "textutil.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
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
    const QString text = MessageText(error.what());
    QMessageBox box(
        QMessageBox::Critical, QString::fromLatin1(Texts::kProgramName), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("StandardErrorBox"));
    // The box keeps its text at most half the screen wide (and at most 500 pixels) before it
    // breaks lines; no part of the box may lie beyond the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // A run without blanks wider than the box's text (a long path) would be broken anywhere
    // or cut: it is cut in its middle instead, so that its file name stays in view.
    const QFontMetrics metrics(box.font());
    const QString shown = QString::fromStdU16String(Dialogs::WithLongRunsCut(
        text.toStdU16String(), Dialogs::ErrorTextRoom(screenWidth), [&metrics](std::u16string_view run) {
            return metrics.horizontalAdvance(
                QString::fromUtf16(run.data(), static_cast<qsizetype>(run.size())));
        }));
    if (shown != text) {
        box.setText(shown);
        box.setToolTip(text);
    }
    box.setAccessibleDescription(text);
    box.exec();
}

} // namespace Guarded
