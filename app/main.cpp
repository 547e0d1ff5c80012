#include "appwindows.h"
#include "guardedcall.h"
#include "screenshotmode.h"
#include "tmainform.h"
#include "wineprefix.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        TApplicationWindows windows(Platform::TWinePrefix::FromEnvironment());
        Guarded::Run(MainForm, [] { MainForm->StartUp(); });
        MainForm->show();
        Screenshot::ArmFromEnvironment(*MainForm);
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvik: %s\n", error.what());
        return 1;
    }
}
