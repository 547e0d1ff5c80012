#include "tmeldungsfenster.h"

#include "dialogform.h"
#include "dialoglayout.h"
#include "textutil.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using DialogPictures::TPictureKind;

const std::string kCaptionOK = "&OK";
const std::string kCaptionCheckbox = "Diese Meldung beim n\xE4"
                                     "chsten Mal nicht wieder anzeigen.";

} // namespace

TMeldungsfenster::TMeldungsfenster(QWidget* parent)
    : QDialog(parent)
{
    DialogForm::ApplyFormProperties(*this, QStringLiteral("Meldungsfenster"));

    OKKnopf = new QPushButton(QStringLiteral("OK"), this);
    OKKnopf->setObjectName(QStringLiteral("OKKnopf"));
    OKKnopf->setGeometry(128, 136, 81, 25);
    OKKnopf->setAutoDefault(true);
    OKKnopf->setDefault(false);
    fehlerbild = DialogForm::CreatePicture(*this, QStringLiteral("fehlerbild"), TPictureKind::Error, 16);
    InfoBild = DialogForm::CreatePicture(*this, QStringLiteral("InfoBild"), TPictureKind::Information, 128);
    Fragebild = DialogForm::CreatePicture(*this, QStringLiteral("Fragebild"), TPictureKind::Question, 72);
    NichtNochMalCB = new QCheckBox(Platform::ToQString(kCaptionCheckbox), this);
    NichtNochMalCB->setObjectName(QStringLiteral("NichtNochMalCB"));
    NichtNochMalCB->setGeometry(16, 284, 409, 17);

    setTabOrder(OKKnopf, NichtNochMalCB);

    connect(OKKnopf, &QPushButton::clicked, this, &TMeldungsfenster::OKKnopfClick);
    OKKnopf->installEventFilter(this);
    NichtNochMalCB->installEventFilter(this);

    FormCreate();
}

TMeldungsfenster::~TMeldungsfenster()
{
    FormDestroy();
}

void TMeldungsfenster::FormCreate()
{
    LineHeight = DialogForm::kInitialLineHeight;
    LineLabels = DialogForm::CreateLineLabels(*this, LineHeight);
    for (QLabel* picture : { fehlerbild, InfoBild, Fragebild })
        picture->move(DialogLayout::kPictureLeft, LineHeight);
}

void TMeldungsfenster::FormDestroy()
{
    DialogForm::ReleaseLineLabels(LineLabels);
}

void TMeldungsfenster::SetFontPointSize(int points)
{
    DialogForm::SetFontPointSize(*this, points);
}

int TMeldungsfenster::FontPointSize() const
{
    return DialogForm::FontPointSize(*this);
}

void TMeldungsfenster::SetLineHeight(int Value)
{
    LineHeight = Value;
    DialogForm::MoveLineLabels(LineLabels, LineHeight);
}

uint8_t TMeldungsfenster::Execute(const std::string& Title, const std::string& Text, uint8_t IconKind,
    QWidget* OwnerForm, const std::vector<std::string>* ButtonTexts, bool ShowCheckbox)
{
    using namespace DialogLayout;

    if (isVisible())
        return 0;

    fehlerbild->hide();
    InfoBild->hide();
    Fragebild->hide();
    QLabel* picture = IconKind == 0 ? InfoBild
        : IconKind == 1             ? fehlerbild
        : IconKind == 2             ? Fragebild
                                    : nullptr;
    if (picture)
        picture->show();

    DialogForm::BlankLineLabels(LineLabels);
    setWindowTitle(Platform::ToQString(Title));
    SetLineHeight(2 * FontPointSize());

    const int lineCount = CountLines(Text);
    const int pictureTop = lineCount > 1 ? LineHeight : DialogForm::kSingleLinePictureTop;
    for (QLabel* each : { fehlerbild, InfoBild, Fragebild })
        each->move(each->x(), pictureTop);

    const int widest = DialogForm::FillLineLabels(LineLabels, SplitLines(Text, false));
    const int clientWidth = widest + kWidthExtra;

    const int buttonTop = lineCount * LineHeight + kButtonTopExtra;
    OKKnopf->move(PlaceSingleButton(clientWidth, OKKnopf->width()), buttonTop);

    const int clientHeight
        = buttonTop + (ShowCheckbox ? kHeightExtraWithCheckbox : kHeightExtraWithoutCheckbox);
    setFixedSize(clientWidth, clientHeight);
    NichtNochMalCB->move(NichtNochMalCB->x(), clientHeight - kCheckboxFromBottom);
    NichtNochMalCB->setVisible(ShowCheckbox);
    NichtNochMalCB->setChecked(false);

    const bool hasButtonText = ButtonTexts && !ButtonTexts->empty();
    const bool hasCheckboxText = ButtonTexts && ButtonTexts->size() >= 2;
    OKKnopf->setText(Platform::ToQString(hasButtonText ? (*ButtonTexts)[0] : kCaptionOK));
    NichtNochMalCB->setText(Platform::ToQString(hasCheckboxText ? (*ButtonTexts)[1] : kCaptionCheckbox));

    DialogForm::PlaceWindow(*this, OwnerForm);
    Answer = 0;
    exec();
    return Answer;
}

bool TMeldungsfenster::FormShortCut(const QKeyEvent& key)
{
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

bool TMeldungsfenster::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormShortCut(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TMeldungsfenster::keyPressEvent(QKeyEvent* event)
{
    if (FormShortCut(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMeldungsfenster::OKKnopfClick()
{
    close();
}
