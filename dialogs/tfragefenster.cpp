// SPDX-License-Identifier: MIT
#include "tfragefenster.h"

#include "qtext.h"
#include "textutil.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

#include <array>
#include <utility>

namespace Dialogs {

namespace {

// Asks a question modally and reports which button ended it. The byte form of Execute only
// converts its arguments for the options form, which lays out text, buttons and captions afresh
// and then waits in RunModal. Meanwhile showEvent focuses the default button, and a click slot or
// Escape stores Answer and closes the window. Answer and DefaultButton therefore have to be set
// before RunModal, and Answer is read after it.
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 168;

const std::string kCaptionJa = "Ja";
const std::string kCaptionNein = "Nein";
const std::string kCaptionAbbruch = "Abbruch";
// The literal is split because a hex escape swallows the hex digits that follow it: unsplit, the
// "c" of the next word would become part of \xE4.
const std::string kCaptionCheckbox = "Diese Frage beim n\xE4"
                                     "chsten Mal nicht wieder stellen.";

QRect ButtonAt(int left)
{
    return QRect(left, kButtonTop, kButtonWidth, kButtonHeight);
}

} // namespace

TFragefenster::TFragefenster(QWidget* parent)
    : TDialogForm(QStringLiteral("Fragefenster"),
        {
            { QStringLiteral("JaKnopf"), Platform::ToQString(kCaptionJa), ButtonAt(40) },
            { QStringLiteral("NeinKnopf"), Platform::ToQString(kCaptionNein), ButtonAt(152) },
            { QStringLiteral("AbbruchKnopf"), Platform::ToQString(kCaptionAbbruch), ButtonAt(264) },
        },
        { QStringLiteral("FehlerBild"), QStringLiteral("InfoBild"), QStringLiteral("FrageBild") },
        kCaptionCheckbox, parent)
    , JaKnopf(Button(0))
    , NeinKnopf(Button(1))
    , AbbruchKnopf(Button(2))
{
    setTabOrder(JaKnopf, NeinKnopf);
    setTabOrder(NeinKnopf, NichtNochMalCB);
    setTabOrder(NichtNochMalCB, AbbruchKnopf);

    connect(JaKnopf, &QPushButton::clicked, this, &TFragefenster::jaclick);
    connect(NeinKnopf, &QPushButton::clicked, this, &TFragefenster::neinclick);
    connect(AbbruchKnopf, &QPushButton::clicked, this, &TFragefenster::abbruchclick);
}

uint8_t TFragefenster::Execute(const std::string& Title, const std::string& Text, uint8_t IconKind,
    QWidget* OwnerForm, uint8_t DefaultButton, uint8_t Buttons, const std::vector<std::string>* ButtonTexts,
    bool ShowCheckbox)
{
    return static_cast<uint8_t>(Execute(QuestionFromBytes(
        Title, Text, IconKind, OwnerForm, DefaultButton, Buttons, ButtonTexts, ShowCheckbox)));
}

TAnswer TFragefenster::Execute(const TQuestionOptions& options)
{
    // A nested call leaves before Answer is touched, so the showing still running keeps its own
    // result.
    if (isVisible())
        return TAnswer::Abbruch;

    // The close box runs none of the click slots, so this preset is what it returns; it also
    // clears the previous showing's answer.
    Answer = TAnswer::Abbruch;
    const TTextLayout text = LayOutText(options.Title, options.Text, options.IconKind, true);
    const TButtons buttons = options.Buttons;
    const int clientWidth = ClientWidth(text.Widest, RowWidth(ButtonCount(buttons), NeinKnopf->width()));

    JaKnopf->setVisible(Shows(buttons, TButtons::Ja));
    NeinKnopf->setVisible(Shows(buttons, TButtons::Nein));
    AbbruchKnopf->setVisible(Shows(buttons, TButtons::Abbruch));
    for (QPushButton* button : { JaKnopf, NeinKnopf, AbbruchKnopf })
        button->move(button->x(), text.ButtonTop);

    const std::array<std::pair<QAbstractButton*, const std::string*>, 4> captions { {
        { JaKnopf, &kCaptionJa },
        { NeinKnopf, &kCaptionNein },
        { AbbruchKnopf, &kCaptionAbbruch },
        { NichtNochMalCB, &kCaptionCheckbox },
    } };
    // Positions count hidden buttons too: with two texts, Ja and Nein are replaced while Abbruch
    // and the check box get their standard captions back. An empty string in the list still counts
    // as a replacement.
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const bool replaced = options.ButtonTexts.size() > i;
        captions[i].first->setText(
            Platform::ToQString(replaced ? options.ButtonTexts[i] : *captions[i].second));
    }

    // When no places come back, the buttons keep their present x; the loop above has already set
    // their y.
    if (const auto lefts = PlaceButtons(clientWidth, buttons, JaKnopf->width(), NeinKnopf->width())) {
        JaKnopf->move(lefts->Ja, text.ButtonTop);
        NeinKnopf->move(lefts->Nein, text.ButtonTop);
        AbbruchKnopf->move(lefts->Abbruch, text.ButtonTop);
    }

    FinishLayout(clientWidth, text.ButtonTop, options.ShowCheckbox);
    DefaultButton = options.DefaultButton;
    RunModal(options.OwnerForm);
    return Answer;
}

void TFragefenster::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    FormShow();
}

void TFragefenster::FormShow()
{
    // An empty DefaultButton equals none of the three answers, so target stays null and the focus
    // is left alone.
    QPushButton* target = DefaultButton == TAnswer::Ja ? JaKnopf
        : DefaultButton == TAnswer::Nein               ? NeinKnopf
        : DefaultButton == TAnswer::Abbruch            ? AbbruchKnopf
                                                       : nullptr;
    // A hidden button cannot take the focus; the focus chain's own choice applies then.
    if (target && !target->isHidden())
        target->setFocus(Qt::OtherFocusReason);
}

bool TFragefenster::FormShortCut(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    // Escape takes this path even when the Abbruch button is hidden.
    abbruchclick();
    return true;
}

void TFragefenster::jaclick()
{
    Answer = TAnswer::Ja;
    close();
}

void TFragefenster::neinclick()
{
    Answer = TAnswer::Nein;
    close();
}

void TFragefenster::abbruchclick()
{
    Answer = TAnswer::Abbruch;
    close();
}

} // namespace Dialogs
