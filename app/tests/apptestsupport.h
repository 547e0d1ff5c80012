#pragma once

// Starting the program's windows over a generated host installation, and answering the
// modal dialogs it opens, for the tests of the application.

#include "appwindows.h"
#include "samplehost.h"
#include "tempdir.h"
#include "tmainform.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace AppTest {

// The captions of a combo box's lines, in their order.
inline QStringList Lines(const QComboBox& combo)
{
    QStringList lines;
    for (int i = 0; i < combo.count(); ++i)
        lines << combo.itemText(i);
    return lines;
}

// The interface language comes from the locale; LC_ALL decides when LANGUAGE is unset.
inline void UseLocale(const char* locale)
{
    unsetenv("LANGUAGE");
    setenv("LC_ALL", locale, 1);
}

// Runs action on the next modal dialog once it is shown, from inside its modal loop.
// The poll dies with context, so a dialog that never comes leaves nothing behind.
inline void WhenModalShown(QObject& context, std::function<void(QWidget&)> action)
{
    auto* poll = new QTimer(&context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(*modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << "the action left the dialog open";
            modal->close();
        }
    });
    poll->start();
}

inline void ClickButton(QWidget& dialog, const char* name)
{
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// The program's windows over a sample installation in a temporary prefix.
class TAppFixture : public testing::Test {
protected:
    void Start(const char* locale = "de_DE.UTF-8", const SampleHost::TSampleOptions& options = {})
    {
        host = SampleHost::WriteSampleHost(temp.Path() / "prefix", options);
        setenv("WINEPREFIX", host.Root.c_str(), 1);
        UseLocale(locale);
        windows = std::make_unique<TApplicationWindows>(Platform::TWinePrefix::FromEnvironment());
        MainForm->StartUp();
    }

    template <class T> T* Child(const char* name) const
    {
        T* child = MainForm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TestSupport::TTempDir temp;
    SampleHost::TSampleHost host;
    QObject context; // parent of pending dialog polls
    std::unique_ptr<TApplicationWindows> windows;
};

} // namespace AppTest
