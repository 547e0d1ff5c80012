// SPDX-License-Identifier: MIT
#pragma once

// Starting the program's windows over a generated host installation for the tests of the
// application; modaldriver.h answers the modal dialogs it opens.

#include "appwindows.h"
#include "modaldriver.h"
#include "samplehost.h"
#include "tempdir.h"
#include "tmainform.h"
#include "tmeldungsfenster.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace AppTest {

// The application's tests answer their dialogs with the shared driver.
using TestSupport::ClickButton;
using TestSupport::WhenModalShown;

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

// Adds value lines at the top of the furniture key of the written hive.
inline void AddFurnitureValues(const SampleHost::TSampleHost& host, const std::string& lines)
{
    std::string hive = TestSupport::ReadAll(host.UserHive);
    const std::string section = "[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]";
    const std::size_t at = hive.find(section);
    ASSERT_NE(at, std::string::npos);
    const std::size_t lineEnd = hive.find('\n', at) + 1;
    hive.insert(lineEnd, lines);
    std::ofstream(host.UserHive, std::ios::binary | std::ios::trunc) << hive;
}

// The program's windows over a sample installation in a temporary prefix.
class TAppFixture : public testing::Test {
protected:
    // plant changes the written installation before the program starts on it.
    void Start(const char* locale = "de_DE.UTF-8", const SampleHost::TSampleOptions& options = {},
        const std::function<void(const SampleHost::TSampleHost&)>& plant = {})
    {
        host = SampleHost::WriteSampleHost(temp.Path() / "prefix", options);
        if (plant)
            plant(host);
        setenv("WINEPREFIX", host.Root.c_str(), 1);
        // Restore bundles go below the test's folder, never into the user's data.
        setenv("XDG_DATA_HOME", (temp.Path() / "data").c_str(), 1);
        UseLocale(locale);
        BeforeWindows();
        windows = std::make_unique<TApplicationWindows>(Platform::TWinePrefix::FromEnvironment());
        MainForm->SetStatusHold(kTestStatusHoldMs);
        MainForm->StartUp();
    }

    // Runs once the installation is written, before the windows exist.
    virtual void BeforeWindows() { }

    // The message the start-up shows (Meldungsfenster): its title and label texts.
    struct TStartUpMessage {
        QString Title;
        QStringList Labels;
    };

    // Shows the main window and runs the event loop until the start-up's message is closed
    // with "OK", which ends the program (exec returns 0).
    TStartUpMessage ShowUntilMessageClosed()
    {
        TStartUpMessage shown;
        WhenModalShown(context, [&](QWidget& dialog) {
            shown.Title = dialog.windowTitle();
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                shown.Labels << label->text();
            EXPECT_EQ(&dialog, static_cast<QWidget*>(Meldungsfenster));
            ClickButton(dialog, "OKKnopf");
        });
        QTimer::singleShot(20000, &context, [] { QCoreApplication::exit(99); });
        MainForm->show();
        EXPECT_EQ(QApplication::exec(), 0);
        return shown;
    }

    template <class T> T* Child(const char* name) const
    {
        T* child = MainForm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The status panel's hold in the tests: each step still waits in the event loop, only
    // shorter than a user's 500 ms.
    static constexpr std::uint32_t kTestStatusHoldMs = 5;

    TestSupport::TTempDir temp;
    SampleHost::TSampleHost host;
    QObject context; // parent of pending dialog polls
    std::unique_ptr<TApplicationWindows> windows;
};

} // namespace AppTest
