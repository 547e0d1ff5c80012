#include "twindowdisabler.h"

#include <QApplication>

TWindowDisabler::TWindowDisabler(QWidget& window)
    : window_(&window)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == &window)
        focus_ = focus;
    window.setEnabled(false);
}

TWindowDisabler::~TWindowDisabler()
{
    if (!window_)
        return;
    window_->setEnabled(true);
    if (focus_ && !QApplication::focusWidget() && focus_->isVisible())
        focus_->setFocus(Qt::OtherFocusReason);
}
