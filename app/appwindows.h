#pragma once

// The program's three windows, created at start in this order and alive until it ends;
// every part of the program reaches them through these references.

#include "wineprefix.h"

#include <memory>

class TMainForm;
class TMeldungsfenster;
class TFragefenster;

extern TMainForm* MainForm;
extern TMeldungsfenster* Meldungsfenster;
extern TFragefenster* Fragefenster;

// Creates the main window, the message dialog and the question dialog (needs a
// QApplication), sets the references, and destroys the windows and clears the
// references when it goes.
class TApplicationWindows final {
public:
    explicit TApplicationWindows(const Platform::TWinePrefix& prefix);
    ~TApplicationWindows();
    TApplicationWindows(const TApplicationWindows&) = delete;
    TApplicationWindows& operator=(const TApplicationWindows&) = delete;

private:
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TMeldungsfenster> meldungsfenster_;
    std::unique_ptr<TFragefenster> fragefenster_;
};
