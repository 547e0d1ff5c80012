// SPDX-License-Identifier: MIT
#pragma once

// The delete workflow's window side for runs that only need to go through: it answers
// "Ja", shows nothing and reloads nothing. Users link zorvik_removal.

#include "ideletewindow.h"

#include <cstdint>
#include <string>

namespace TestSupport {

class TSilentDeleteWindow final : public Removal::IDeleteWindow {
public:
    Removal::TAnswer AskQuestion(const std::string&) override { return Removal::TAnswer::Ja; }
    void ShowMessage(const std::string&) override { }
    void ShowStatusPanel() override { }
    void HideStatusPanel() override { }
    void ShowStatus(const std::string&) override { }
    void BeginBusy() override { }
    void EndBusy() override { }
    void ProcessMessages() override { }
    int ReloadList() override { return 0; }
};

} // namespace TestSupport
