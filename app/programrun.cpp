// SPDX-License-Identifier: MIT
#include "programrun.h"

#include "applicationicon.h"
#include "appwindows.h"
#include "commandline.h"
#include "guardedcall.h"
#include "langprobe.h"
#include "processsetup.h"
#include "startprefix.h"
#include "texts.h"
#include "tmainform.h"
#include "wineprefix.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace Program {

// Takes the process from its arguments to its exit code. A command line that asks for no run is
// answered before a Qt application exists; otherwise the language is set, a prefix picked, and the
// windows built on it. StartUp comes before show, so the hook meets a window that is filled and
// visible. The global MainForm is set by `windows` and cleared with it, so it must not be used
// outside that object's life.
int Run(int argc, char** argv, const TShownHook& shown)
{
    ProcessSetup::IgnoreFileSizeSignal();
    // Before QApplication, which needs a display: --help and --version need none.
    const CommandLine::TOptions options = CommandLine::Parse(argc, argv);
    if (options.Action != CommandLine::TAction::Run)
        return CommandLine::Finish(options);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(Desktop::ApplicationId());
    QApplication::setWindowIcon(Desktop::ApplicationIcon());
    try {
        // The chooser speaks the interface language too, and comes before the main window.
        Texts::SetInterfaceLanguage(Platform::GetUILanguage(Platform::TLocaleLanguageSource()));
        const Discovery::THome home = Discovery::THome::FromEnvironment();
        const auto start = StartPrefix::Choose(Discovery::SelectPrefix(options.Prefix, home), home.Home);
        if (!start)
            return 0;
        TApplicationWindows windows { Platform::TWinePrefix(start->Prefix) };
        MainForm->SetSearchedPlaces(start->SearchedPlaces);
        MainForm->SetPrefixName(start->Name);
        // An exception from StartUp is shown in a box and the window still opens; elsewhere in
        // this block it ends the program with 1.
        Guarded::Run(MainForm, [] { MainForm->StartUp(); });
        MainForm->show();
        if (shown)
            shown(*MainForm);
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvik: %s\n", error.what());
        return 1;
    }
}

} // namespace Program
