#pragma once

// Answers a modal dialog from inside its own modal loop: the action runs once the dialog is
// shown and active. An action that leaves the dialog open (a failed assertion returns early)
// fails the test and closes the dialog, so Execute never hangs.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace DialogDriver {

inline void WhenShown(QDialog& dialog, std::function<void(QDialog&)> action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action = std::move(action)] {
        if (!QTest::qWaitForWindowActive(&dialog))
            ADD_FAILURE() << "dialog did not become active";
        action(dialog);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the action left the dialog open";
            dialog.reject();
        }
    });
}

// A key pressed on the keyboard: it goes to the window and from there to the focused control.
inline void PressKey(QDialog& dialog, Qt::Key key)
{
    QTest::keyClick(dialog.windowHandle(), key);
}

template <class T> T* Child(QDialog& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace DialogDriver
