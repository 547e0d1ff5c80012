// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace Components {

// The visual-style component. It draws nothing and holds nothing: the look comes from
// Qt's style and platform theme. It only guards its placement: its owner must be a form
// (a QWidget that is a window), and a form owns at most one. A failed check throws
// Components::Exception before the component is attached, so the owner is left as it
// was.
class TWinXP final : public QObject {
    Q_OBJECT

public:
    explicit TWinXP(QObject* owner);
};

} // namespace Components
