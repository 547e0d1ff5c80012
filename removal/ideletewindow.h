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
    // Shows text in the status panel and holds it for at least 500 milliseconds (the
    // windows' tests shorten the hold).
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

// A window whose calls all go to another one, target; a class built on it overrides the
// few it answers itself. TBase is IDeleteWindow or an interface that extends it.
template <typename TBase = IDeleteWindow> class TForwardingWindow : public TBase {
public:
    explicit TForwardingWindow(IDeleteWindow& target)
        : target_(target)
    {
    }

    TAnswer AskQuestion(const std::string& text) override { return target_.AskQuestion(text); }
    void ShowMessage(const std::string& text) override { target_.ShowMessage(text); }
    void ShowStatusPanel() override { target_.ShowStatusPanel(); }
    void HideStatusPanel() override { target_.HideStatusPanel(); }
    void ShowStatus(const std::string& text) override { target_.ShowStatus(text); }
    void BeginBusy() override { target_.BeginBusy(); }
    void EndBusy() override { target_.EndBusy(); }
    void ProcessMessages() override { target_.ProcessMessages(); }
    int ReloadList() override { return target_.ReloadList(); }

private:
    IDeleteWindow& target_;
};

} // namespace Removal
