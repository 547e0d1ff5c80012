#include "appwindows.h"

#include "tfragefenster.h"
#include "tmainform.h"
#include "tmeldungsfenster.h"

TMainForm* MainForm = nullptr;
TMeldungsfenster* Meldungsfenster = nullptr;
TFragefenster* Fragefenster = nullptr;

TApplicationWindows::TApplicationWindows(const Platform::TWinePrefix& prefix)
    : mainForm_(std::make_unique<TMainForm>(prefix))
{
    MainForm = mainForm_.get();
    meldungsfenster_ = std::make_unique<TMeldungsfenster>();
    Meldungsfenster = meldungsfenster_.get();
    fragefenster_ = std::make_unique<TFragefenster>();
    Fragefenster = fragefenster_.get();
}

TApplicationWindows::~TApplicationWindows()
{
    Fragefenster = nullptr;
    Meldungsfenster = nullptr;
    MainForm = nullptr;
    fragefenster_.reset();
    meldungsfenster_.reset();
    mainForm_.reset();
}
