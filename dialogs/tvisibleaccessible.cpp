// SPDX-License-Identifier: MIT
#include "tvisibleaccessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace Dialogs {

namespace {

// Narrows a window's accessible children to its shown controls and raises alerts for single
// controls. PresentShownChildrenOnly stores the role as a property on the window; Factory
// recognises such windows by it and builds their interface, leaving other objects to Qt's
// remaining factories. Announce raises the alert first and then calls the watch, if one is set.
constexpr const char* kRoleProperty = "zorvikAccessibleRole";

TAnnouncementWatch& Watch()
{
    static TAnnouncementWatch watch;
    return watch;
}

QList<QWidget*> ShownChildren(const QWidget& window)
{
    QList<QWidget*> shown;
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isHidden, unlike isVisible, does not depend on the window being on screen, so the list
        // is also right before the first showing.
        if (widget && !widget->isWindow() && !widget->isHidden())
            shown.append(widget);
    }
    return shown;
}

class TShownChildrenAccessible final : public QAccessibleWidget {
public:
    TShownChildrenAccessible(QWidget* window, QAccessible::Role role)
        : QAccessibleWidget(window, role)
    {
    }

    int childCount() const override { return static_cast<int>(ShownChildren(*widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        // The list is built anew at each call, so indexes follow the current state: of three
        // controls with the second hidden, index 1 is the third.
        const QList<QWidget*> shown = ShownChildren(*widget());
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(ShownChildren(*widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new TShownChildrenAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void PresentShownChildrenOnly(QWidget& window, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    // Qt caches the interface it makes for an object, so the property must be set before the
    // window's interface is first asked for.
    window.setProperty(kRoleProperty, static_cast<int>(role));
}

void Announce(QWidget& control)
{
    QAccessibleEvent alert(&control, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    if (Watch())
        Watch()(control);
}

void WatchAnnouncements(TAnnouncementWatch watch)
{
    Watch() = std::move(watch);
}

} // namespace Dialogs
