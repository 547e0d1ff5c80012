// SPDX-License-Identifier: MIT
#include "twinxp.h"

#include "exception.h"

#include <QWidget>

namespace Components {
namespace {

// Checked before the QObject base is built, so a refused component never becomes a
// child of the owner (no ChildAdded/ChildRemoved pair, nothing left behind).
QObject* CheckedOwner(QObject* owner)
{
    const auto* form = qobject_cast<const QWidget*>(owner);
    if (form == nullptr || !form->isWindow())
        throw Exception("Control parent must be a form!");
    // The new component would be the second one counted.
    if (!owner->findChildren<TWinXP*>(Qt::FindDirectChildrenOnly).isEmpty())
        throw Exception("Only one instance of TWinXP allowed on form");
    return owner;
}

} // namespace

TWinXP::TWinXP(QObject* owner)
    : QObject(CheckedOwner(owner))
{
}

} // namespace Components
