// SPDX-License-Identifier: MIT
#pragma once

// What a showing of the question or the message dialog is asked for, in both windows: the
// picture, the buttons, the one with the focus, the captions. The dialogs' byte form (one
// byte per code, as callers pass them to Execute) converts here, once for both toolkits.

#include "dialoganswer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Dialogs {

using Platform::TAnswer;

// The picture left of the text. In the byte form any value other than 0, 1 and 2 shows none.
enum class TIconKind : std::uint8_t { Information = 0, Error = 1, Question = 2, None = 3 };

// A set of the question dialog's buttons, numbered as the bits of the byte form.
enum class TButtons : std::uint8_t { None = 0, Ja = 1, Nein = 2, Abbruch = 4 };

constexpr TButtons operator|(TButtons a, TButtons b)
{
    return static_cast<TButtons>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool Shows(TButtons set, TButtons button)
{
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(button)) != 0;
}

// The bits of the byte form's button set.
inline constexpr std::uint8_t kJa = static_cast<std::uint8_t>(TButtons::Ja);
inline constexpr std::uint8_t kNein = static_cast<std::uint8_t>(TButtons::Nein);
inline constexpr std::uint8_t kAbbruch = static_cast<std::uint8_t>(TButtons::Abbruch);

constexpr TIconKind IconKindFromByte(std::uint8_t code)
{
    return code <= static_cast<std::uint8_t>(TIconKind::Question) ? static_cast<TIconKind>(code)
                                                                  : TIconKind::None;
}

// Bits other than those of the three buttons are ignored.
constexpr TButtons ButtonsFromByte(std::uint8_t bits)
{
    return static_cast<TButtons>(bits & (kJa | kNein | kAbbruch));
}

// An answer's byte names the button that gets the focus; any other value none.
constexpr std::optional<TAnswer> FocusFromByte(std::uint8_t code)
{
    if (code <= static_cast<std::uint8_t>(TAnswer::Abbruch))
        return static_cast<TAnswer>(code);
    return std::nullopt;
}

// One showing of the question dialog. TOwner is the toolkit's window: the dialog is centred
// over it, or on the screen when it is null. Strings are CP1252.
template <typename TOwner> struct TQuestionOptionsFor {
    std::string Title;
    // Lines separated by "|", at most 10 shown; a line beginning with "<b>" is bold without it.
    std::string Text;
    TIconKind IconKind = TIconKind::Question;
    TOwner OwnerForm {};
    // The button that gets the focus when it is shown; none: the toolkit's own choice.
    std::optional<TAnswer> DefaultButton;
    TButtons Buttons = TButtons::Ja | TButtons::Nein;
    // By position, the captions of "Ja", "Nein", "Abbruch" and the check box; entries behind
    // the fourth are ignored, missing ones keep the designed caption.
    std::vector<std::string> ButtonTexts;
    bool ShowCheckbox = false;
};

// The byte form of a question, as the dialogs' Execute takes it.
template <typename TOwner>
TQuestionOptionsFor<TOwner> QuestionFromBytes(const std::string& title, const std::string& text,
    std::uint8_t iconKind, TOwner owner, std::uint8_t defaultButton, std::uint8_t buttons,
    const std::vector<std::string>* buttonTexts, bool showCheckbox)
{
    return { title, text, IconKindFromByte(iconKind), owner, FocusFromByte(defaultButton),
        ButtonsFromByte(buttons), buttonTexts ? *buttonTexts : std::vector<std::string> {}, showCheckbox };
}

} // namespace Dialogs
