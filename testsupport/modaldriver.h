// SPDX-License-Identifier: MIT
#pragma once

// Answers a modal dialog from inside its own modal loop: the action runs once the next modal
// window is shown and active. An action that leaves the dialog open (a failed assertion
// returns early) fails the test and closes the dialog, so the modal call never hangs.

#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace TestSupport {

// The poll is a child of context, so a dialog that never comes leaves nothing behind once
// context goes.
inline void WhenModalShown(QObject& context, std::function<void(QWidget&)> action)
{
    auto* poll = new QTimer(&context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (!QTest::qWaitForWindowActive(modal))
            ADD_FAILURE() << "dialog did not become active";
        action(*modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << "the action left the dialog open";
            modal->close();
        }
    });
    poll->start();
}

// A key pressed on the keyboard: it goes to the window and from there to the focused control.
inline void PressKey(QWidget& window, Qt::Key key)
{
    QTest::keyClick(window.windowHandle(), key);
}

template <class T> T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline void ClickButton(QWidget& dialog, const char* name)
{
    auto* button = Child<QPushButton>(dialog, name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace TestSupport
