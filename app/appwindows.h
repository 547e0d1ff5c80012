// SPDX-License-Identifier: MIT
#pragma once

// The program's three windows, created at start and alive until it ends; every part of
// the program reaches them through these references.

#include "wineprefix.h"

#include <memory>

class TMainForm;
namespace Dialogs {
class TFragefenster;
class TMeldungsfenster;
} // namespace Dialogs

extern TMainForm* MainForm;
extern Dialogs::TMeldungsfenster* Meldungsfenster;
extern Dialogs::TFragefenster* Fragefenster;

// Creates the message dialog, the question dialog and the main window that uses them
// (needs a QApplication), sets the references, and destroys the windows and clears the
// references when it goes.
class TApplicationWindows final {
public:
    explicit TApplicationWindows(const Platform::TWinePrefix& prefix);
    ~TApplicationWindows();
    TApplicationWindows(const TApplicationWindows&) = delete;
    TApplicationWindows& operator=(const TApplicationWindows&) = delete;

private:
    std::unique_ptr<Dialogs::TMeldungsfenster> meldungsfenster_;
    std::unique_ptr<Dialogs::TFragefenster> fragefenster_;
    std::unique_ptr<TMainForm> mainForm_;
};
