// SPDX-License-Identifier: MIT
#pragma once

#include "dialoganswer.h"
#include "tdialogform.h"

#include <cstdint>
#include <string>
#include <vector>

class QPushButton;

namespace Dialogs {

using Platform::TAnswer;

// The question dialog: a picture, up to ten lines of text, any of the buttons "Ja", "Nein"
// and "Abbruch" and an optional check box. It sizes and places itself anew at every showing.
class TFragefenster final : public TDialogForm {
    Q_OBJECT

public:
    explicit TFragefenster(QWidget* parent = nullptr);

    // Shows the question modally and returns the TAnswer chosen as its byte: 0 "Ja", 1 "Nein"
    // or 2 "Abbruch" (also for Escape, the close box, or a call made while the dialog is already showing).
    // Strings are CP1252. Text: lines separated by "|", at most 10 shown; a line beginning
    // with "<b>" is bold without the prefix. IconKind: kIconInformation, kIconError,
    // kIconQuestion, other none. OwnerForm: centred over it, or on the screen when null.
    // DefaultButton: a TAnswer's byte, that button gets the focus; any other value none.
    // Buttons: any of kJa, kNein, kAbbruch. ButtonTexts (optional): captions of "Ja", "Nein",
    // "Abbruch" and the check box, by position.
    uint8_t Execute(const std::string& Title, const std::string& Text, uint8_t IconKind, QWidget* OwnerForm,
        uint8_t DefaultButton, uint8_t Buttons, const std::vector<std::string>* ButtonTexts,
        bool ShowCheckbox);

protected:
    void showEvent(QShowEvent* event) override;
    bool FormShortCut(const QKeyEvent& key) override;

private:
    void FormShow();
    void jaclick();
    void neinclick();
    void abbruchclick();

    QPushButton* JaKnopf = nullptr;
    QPushButton* NeinKnopf = nullptr;
    QPushButton* AbbruchKnopf = nullptr;

    uint8_t DefaultButton = static_cast<uint8_t>(TAnswer::Ja);
    TAnswer Answer = TAnswer::Abbruch;
};

} // namespace Dialogs
