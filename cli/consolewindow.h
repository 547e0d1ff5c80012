// SPDX-License-Identifier: MIT
#pragma once

// The delete workflow's window side on a terminal: the question was asked once before the
// run, status texts are printed as they come (no holds: those are for eyes on a panel),
// messages go to standard error.

#include "ideletewindow.h"
#include "installation.h"
#include "reporter.h"

#include <string>
#include <vector>

namespace Cli {

class TConsoleWindow final : public Removal::IDeleteWindow {
public:
    TConsoleWindow(TReporter& reporter, TInstallation& installation, TKind kind)
        : reporter_(reporter)
        , installation_(installation)
        , kind_(kind)
    {
    }

    // Every text shown, in order (status texts and messages).
    const std::vector<std::string>& Shown() const { return shown_; }

    Removal::TAnswer AskQuestion(const std::string&) override { return Removal::TAnswer::Ja; }
    void ShowMessage(const std::string& text) override;
    void ShowStatusPanel() override { }
    void HideStatusPanel() override { }
    void ShowStatus(const std::string& text) override;
    void BeginBusy() override { }
    void EndBusy() override { }
    void ProcessMessages() override { }
    int ReloadList() override;

private:
    TReporter& reporter_;
    TInstallation& installation_;
    TKind kind_;
    std::vector<std::string> shown_;
};

} // namespace Cli
