// SPDX-License-Identifier: MIT
// The whole program up to its first painted main window, as one process to time from the
// outside (hyperfine): the same start as zorvik (command line, application, prefix,
// windows, start-up, show), after which the process ends as soon as the shown window has
// been exposed and painted once. Takes zorvik's own command line (--prefix DIR, Qt's
// options); writes nothing.

#include "programrun.h"
#include "tmainform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <cstdio>

namespace {

// Ends the event loop once the watched window's first paint is done and its window is
// exposed; the quit is queued, so the paint (and the flush that follows it) completes.
class TQuitOncePainted final : public QObject {
public:
    TQuitOncePainted(QWidget& window, bool& painted)
        : QObject(&window)
        , window_(window)
        , painted_(painted)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint && !quitting_) {
            const QWindow* handle = window_.windowHandle();
            if (handle && handle->isExposed()) {
                quitting_ = true;
                painted_ = true;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    bool& painted_;
    bool quitting_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    bool painted = false;
    const int code
        = Program::Run(argc, argv, [&painted](TMainForm& window) { new TQuitOncePainted(window, painted); });
    if (code == 0 && !painted) {
        std::fprintf(stderr, "bench_app_window: the main window was never painted\n");
        return 1;
    }
    return code;
}
