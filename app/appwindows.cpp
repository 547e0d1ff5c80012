// SPDX-License-Identifier: MIT
#include "appwindows.h"

#include "tfragefenster.h"
#include "tmainform.h"
#include "tmeldungsfenster.h"

// Owns the program's windows and publishes them through three plain pointers. These stay null
// until all three constructors have finished and are cleared before the first window is destroyed.
TMainForm* MainForm = nullptr;
Dialogs::TMeldungsfenster* Meldungsfenster = nullptr;
Dialogs::TFragefenster* Fragefenster = nullptr;

TApplicationWindows::TApplicationWindows(const Platform::TWinePrefix& prefix)
    : meldungsfenster_(std::make_unique<Dialogs::TMeldungsfenster>())
    , fragefenster_(std::make_unique<Dialogs::TFragefenster>())
    , mainForm_(std::make_unique<TMainForm>(prefix, *fragefenster_, *meldungsfenster_))
{
    Meldungsfenster = meldungsfenster_.get();
    Fragefenster = fragefenster_.get();
    MainForm = mainForm_.get();
}

TApplicationWindows::~TApplicationWindows()
{
    MainForm = nullptr;
    Fragefenster = nullptr;
    Meldungsfenster = nullptr;
    // The main window was constructed with references to both dialogs, so it goes first.
    mainForm_.reset();
    fragefenster_.reset();
    meldungsfenster_.reset();
}
