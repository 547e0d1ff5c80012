// SPDX-License-Identifier: MIT
#include "tmeldungsfenster.h"

#include "qtext.h"
#include "textutil.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

namespace Dialogs {

namespace {

// Shows a message modally with a single button. The byte overload of Execute converts the icon
// kind and calls the other, which sizes the window to its text, sets both captions and waits in
// RunModal. A click, Enter or Escape all end in OKKnopfClick, which just closes the window, so
// there is no answer to store.
const std::string kCaptionOK = "&OK";
const std::string kCaptionCheckbox = "Diese Meldung beim n\xE4"
                                     "chsten Mal nicht wieder anzeigen.";

} // namespace

TMeldungsfenster::TMeldungsfenster(QWidget* parent)
    : TDialogForm(QStringLiteral("Meldungsfenster"),
        { { QStringLiteral("OKKnopf"), QStringLiteral("OK"), QRect(128, 136, 81, 25) } },
        { QStringLiteral("fehlerbild"), QStringLiteral("InfoBild"), QStringLiteral("Fragebild") },
        kCaptionCheckbox, parent)
    , OKKnopf(Button(0))
{
    setTabOrder(OKKnopf, NichtNochMalCB);
    connect(OKKnopf, &QPushButton::clicked, this, &TMeldungsfenster::OKKnopfClick);
}

uint8_t TMeldungsfenster::Execute(const std::string& Title, const std::string& Text, uint8_t IconKind,
    QWidget* OwnerForm, const std::vector<std::string>* ButtonTexts, bool ShowCheckbox)
{
    return Execute(Title, Text, IconKindFromByte(IconKind), OwnerForm, ButtonTexts, ShowCheckbox);
}

uint8_t TMeldungsfenster::Execute(const std::string& Title, const std::string& Text, TIconKind IconKind,
    QWidget* OwnerForm, const std::vector<std::string>* ButtonTexts, bool ShowCheckbox)
{
    // Leaving here keeps the text and layout of the showing in progress untouched.
    if (isVisible())
        return 0;

    const TTextLayout text = LayOutText(Title, Text, IconKind, false);
    const int clientWidth = text.Widest + kWidthExtra;
    OKKnopf->move(PlaceSingleButton(clientWidth, OKKnopf->width()), text.ButtonTop);
    FinishLayout(clientWidth, text.ButtonTop, ShowCheckbox);

    // A null or empty list gives both standard captions, one entry replaces only the button's, and
    // a second one the check box's. Both are set at every showing, so earlier replacements do not
    // linger.
    const bool hasButtonText = ButtonTexts && !ButtonTexts->empty();
    const bool hasCheckboxText = ButtonTexts && ButtonTexts->size() >= 2;
    OKKnopf->setText(Platform::ToQString(hasButtonText ? (*ButtonTexts)[0] : kCaptionOK));
    NichtNochMalCB->setText(Platform::ToQString(hasCheckboxText ? (*ButtonTexts)[1] : kCaptionCheckbox));

    RunModal(OwnerForm);
    return 0;
}

bool TMeldungsfenster::FormShortCut(const QKeyEvent& key)
{
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // listed.
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        OKKnopfClick();
        return true;
    default:
        return false;
    }
}

void TMeldungsfenster::OKKnopfClick()
{
    close();
}

} // namespace Dialogs
