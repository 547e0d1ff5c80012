// SPDX-License-Identifier: MIT
#pragma once

#include "tdialogform.h"

#include <cstdint>
#include <string>
#include <vector>

class QPushButton;

namespace Dialogs {

// The message dialog: a picture, up to ten lines of text, one button and an optional check
// box. It sizes and places itself anew at every showing.
class TMeldungsfenster final : public TDialogForm {
    Q_OBJECT

public:
    explicit TMeldungsfenster(QWidget* parent = nullptr);

    // Shows the message modally and returns 0 however it was closed, also at once when the
    // dialog is already showing. Strings are CP1252. Text: lines separated by "|", at most
    // 10 shown. IconKind: a TIconKind's byte, any other value none. OwnerForm: centred over
    // it, or on the screen when null. ButtonTexts (optional): captions of the button and of
    // the check box, by position.
    uint8_t Execute(const std::string& Title, const std::string& Text, uint8_t IconKind, QWidget* OwnerForm,
        const std::vector<std::string>* ButtonTexts, bool ShowCheckbox);
    uint8_t Execute(const std::string& Title, const std::string& Text, TIconKind IconKind, QWidget* OwnerForm,
        const std::vector<std::string>* ButtonTexts, bool ShowCheckbox);

protected:
    // Enter and Escape close the message from any control.
    bool FormShortCut(const QKeyEvent& key) override;

private:
    void OKKnopfClick();

    QPushButton* OKKnopf = nullptr;
};

} // namespace Dialogs
