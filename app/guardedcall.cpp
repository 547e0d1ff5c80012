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
#include <QRegularExpression>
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

// The message box breaks its text between words to its own width; a run without blanks
// wider than that (a long path) would be broken anywhere or cut. Such a run is cut in its
// middle with an ellipsis instead, so that its beginning and its file name stay in view.
QString WithLongRunsCut(const QString& text, int maxWidth, const QFontMetrics& metrics)
{
    QString shown;
    static const QRegularExpression kRuns(QStringLiteral("(\\s+)"));
    qsizetype from = 0;
    const auto addRun = [&](const QString& run) {
        const auto cut = Dialogs::CutInMiddle(
            static_cast<std::size_t>(run.size()), maxWidth, [&](std::size_t head, std::size_t tail) {
                if (head == static_cast<std::size_t>(run.size()))
                    return metrics.horizontalAdvance(run);
                return metrics.horizontalAdvance(run.left(static_cast<qsizetype>(head)) + QChar(0x2026)
                    + run.right(static_cast<qsizetype>(tail)));
            });
        shown += cut.Cut ? run.left(static_cast<qsizetype>(cut.Head)) + QChar(0x2026)
                + run.right(static_cast<qsizetype>(cut.Tail))
                         : run;
    };
    for (auto it = kRuns.globalMatch(text); it.hasNext();) {
        const auto blank = it.next();
        addRun(text.mid(from, blank.capturedStart() - from));
        shown += blank.captured();
        from = blank.capturedEnd();
    }
    addRun(text.mid(from));
    return shown;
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
    const int room = std::max(80, std::min(screenWidth / 2, 500) - 20);
    const QString shown = WithLongRunsCut(text, room, QFontMetrics(box.font()));
    if (shown != text) {
        box.setText(shown);
        box.setToolTip(text);
    }
    box.setAccessibleDescription(text);
    box.exec();
}

} // namespace Guarded
