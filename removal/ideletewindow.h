// SPDX-License-Identifier: MIT
#pragma once

#include "dialoganswer.h"

#include <string>

namespace Removal {

using Platform::TAnswer;

// What the delete workflow needs of the main window. The window implements it; tests use
// a fake that records the calls.
class IDeleteWindow {
public:
    virtual ~IDeleteWindow() = default;

    // The confirmation question (title "Zorvik", question picture, buttons "Ja"/"Nein" in
    // the interface language, "Nein" focused). TAnswer::Ja, the first button, goes on; any other answer
    // declines.
    virtual TAnswer AskQuestion(const std::string& text) = 0;
    // A modal message with the error picture (title "Zorvik").
    virtual void ShowMessage(const std::string& text) = 0;

    virtual void ShowStatusPanel() = 0;
    virtual void HideStatusPanel() = 0;
    // Shows text in the status panel and holds it for at least 500 milliseconds.
    virtual void ShowStatus(const std::string& text) = 0;

    // Remembers the cursor in force, sets the hourglass and disables the main window.
    virtual void BeginBusy() = 0;
    // Enables the main window and restores the remembered cursor.
    virtual void EndBusy() = 0;

    // Processes pending window messages (between script files of the scan).
    virtual void ProcessMessages() = 0;

    // Reloads the item's list (selecting its first line and showing its preview) and
    // returns its new number of lines; the window keeps the count.
    virtual int ReloadList() = 0;
};

} // namespace Removal
