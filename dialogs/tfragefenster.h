// SPDX-License-Identifier: MIT
#pragma once

#include "dialoganswer.h"
#include "dialogoptions.h"
#include "tdialogform.h"

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

class QPushButton;

namespace Dialogs {

using Platform::TAnswer;

// One showing of the question dialog (dialogoptions.h), over a Qt window.
using TQuestionOptions = TQuestionOptionsFor<QWidget*>;

// The question dialog: a picture, up to ten lines of text, any of the buttons "Ja", "Nein"
// and "Abbruch" and an optional check box. It sizes and places itself anew at every showing.
class TFragefenster final : public TDialogForm {
    Q_OBJECT

public:
    explicit TFragefenster(QWidget* parent = nullptr);

    // Shows the question modally and returns the answer chosen: Abbruch also for Escape, the
    // close box, or a call made while the dialog is already showing.
    TAnswer Execute(const TQuestionOptions& options);

    // The byte form, forwarded to the one above: returns the answer's byte. IconKind: a
    // TIconKind's byte, any other value none. DefaultButton: a TAnswer's byte, that button
    // gets the focus; any other value none. Buttons: any of kJa, kNein, kAbbruch, other bits
    // ignored. ButtonTexts (optional): captions of "Ja", "Nein", "Abbruch" and the check box,
    // by position.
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

    std::optional<TAnswer> DefaultButton = TAnswer::Ja;
    TAnswer Answer = TAnswer::Abbruch;
};

} // namespace Dialogs
