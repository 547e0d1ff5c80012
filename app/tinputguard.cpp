// SPDX-License-Identifier: MIT
#include "tinputguard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// The window itself, a control on it, or a popup of one of its controls (a list's).
bool BelongsTo(const QObject* object, const QWidget& window)
{
    for (auto* widget = qobject_cast<const QWidget*>(object); widget; widget = widget->parentWidget()) {
        if (widget == &window)
            return true;
    }
    return false;
}

} // namespace

TInputGuard::TInputGuard(QWidget& window, std::uint32_t visibleAfterMs)
    : window_(window)
    , clock_(visibleAfterMs)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TInputGuard::~TInputGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void TInputGuard::Tick()
{
    if (!clock_.Tick())
        return;
    disabler_.emplace(window_);
    // The work does not return to the event loop: the disabled look is drawn now.
    window_.repaint();
}

bool TInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInput(event->type()) && BelongsTo(watched, window_))
        return true;
    return QObject::eventFilter(watched, event);
}
