// SPDX-License-Identifier: MIT
#include "consolewindow.h"

#include "output.h"

#include <algorithm>

namespace Cli {

void TConsoleWindow::ShowMessage(const std::string& text)
{
    shown_.push_back(text);
    reporter_.Message(text);
}

void TConsoleWindow::ShowStatus(const std::string& text)
{
    shown_.push_back(text);
    // The Cli:: is needed: inside the class, plain Shown would find the member that returns the
    // recorded texts.
    reporter_.Err() << "  " << Cli::Shown(text) << std::endl;
}

int TConsoleWindow::ReloadList()
{
    installation_.Reload();
    const auto& items = installation_.Items();
    // Counts this window's kind only: with 3 furniture items and 5 gadgets listed, a gadget window
    // returns 5.
    return static_cast<int>(std::count_if(
        items.begin(), items.end(), [this](const TListedItem& listed) { return listed.Kind == kind_; }));
}

} // namespace Cli
