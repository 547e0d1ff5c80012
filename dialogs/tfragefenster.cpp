#include "tfragefenster.h"

#include "dialogform.h"
#include "dialoglayout.h"
#include "textutil.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using DialogPictures::TPictureKind;

constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr uint8_t kAnswerJa = 0;
constexpr uint8_t kAnswerNein = 1;
constexpr uint8_t kAnswerAbbruch = 2;

const std::string kCaptionJa = "Ja";
const std::string kCaptionNein = "Nein";
const std::string kCaptionAbbruch = "Abbruch";
const std::string kCaptionCheckbox = "Diese Frage beim n\xE4"
                                     "chsten Mal nicht wieder stellen.";

QPushButton* CreateButton(QDialog& dialog, const QString& name, const std::string& caption, int left)
{
    auto* button = new QPushButton(Platform::ToQString(caption), &dialog);
    button->setObjectName(name);
    button->setGeometry(left, 168, kButtonWidth, kButtonHeight);
    // Enter presses the focused button itself (a push button in a dialog is auto-default);
    // no button is the dialog's fixed default.
    button->setAutoDefault(true);
    button->setDefault(false);
    return button;
}

} // namespace

TFragefenster::TFragefenster(QWidget* parent)
    : QDialog(parent)
{
    DialogForm::ApplyFormProperties(*this, QStringLiteral("Fragefenster"));

    JaKnopf = CreateButton(*this, QStringLiteral("JaKnopf"), kCaptionJa, 40);
    NeinKnopf = CreateButton(*this, QStringLiteral("NeinKnopf"), kCaptionNein, 152);
    AbbruchKnopf = CreateButton(*this, QStringLiteral("AbbruchKnopf"), kCaptionAbbruch, 264);
    FehlerBild = DialogForm::CreatePicture(*this, QStringLiteral("FehlerBild"), TPictureKind::Error, 16);
    InfoBild = DialogForm::CreatePicture(*this, QStringLiteral("InfoBild"), TPictureKind::Information, 128);
    FrageBild = DialogForm::CreatePicture(*this, QStringLiteral("FrageBild"), TPictureKind::Question, 72);
    NichtNochMalCB = new QCheckBox(Platform::ToQString(kCaptionCheckbox), this);
    NichtNochMalCB->setObjectName(QStringLiteral("NichtNochMalCB"));
    NichtNochMalCB->setGeometry(16, 284, 409, 17);

    setTabOrder(JaKnopf, NeinKnopf);
    setTabOrder(NeinKnopf, NichtNochMalCB);
    setTabOrder(NichtNochMalCB, AbbruchKnopf);

    connect(JaKnopf, &QPushButton::clicked, this, &TFragefenster::jaclick);
    connect(NeinKnopf, &QPushButton::clicked, this, &TFragefenster::neinclick);
    connect(AbbruchKnopf, &QPushButton::clicked, this, &TFragefenster::abbruchclick);
    for (QWidget* control : { static_cast<QWidget*>(JaKnopf), static_cast<QWidget*>(NeinKnopf),
             static_cast<QWidget*>(AbbruchKnopf), static_cast<QWidget*>(NichtNochMalCB) })
        control->installEventFilter(this);

    FormCreate();
}

TFragefenster::~TFragefenster()
{
    FormDestroy();
}

void TFragefenster::FormCreate()
{
    LineHeight = DialogForm::kInitialLineHeight;
    LineLabels = DialogForm::CreateLineLabels(*this, LineHeight);
    for (QLabel* picture : { FehlerBild, InfoBild, FrageBild })
        picture->move(DialogLayout::kPictureLeft, LineHeight);
}

void TFragefenster::FormDestroy()
{
    DialogForm::ReleaseLineLabels(LineLabels);
}

void TFragefenster::SetFontPointSize(int points)
{
    DialogForm::SetFontPointSize(*this, points);
}

int TFragefenster::FontPointSize() const
{
    return DialogForm::FontPointSize(*this);
}

void TFragefenster::SetLineHeight(int Value)
{
    LineHeight = Value;
    DialogForm::MoveLineLabels(LineLabels, LineHeight);
}

uint8_t TFragefenster::Execute(const std::string& Title, const std::string& Text, uint8_t IconKind,
    QWidget* OwnerForm, uint8_t DefaultButton, uint8_t Buttons, const std::vector<std::string>* ButtonTexts,
    bool ShowCheckbox)
{
    using namespace DialogLayout;

    if (isVisible())
        return kAnswerAbbruch;

    FehlerBild->hide();
    InfoBild->hide();
    FrageBild->hide();
    QLabel* picture = IconKind == 0 ? InfoBild
        : IconKind == 1             ? FehlerBild
        : IconKind == 2             ? FrageBild
                                    : nullptr;
    if (picture)
        picture->show();

    Answer = kAnswerAbbruch;
    DialogForm::BlankLineLabels(LineLabels);
    setWindowTitle(Platform::ToQString(Title));
    SetLineHeight(2 * FontPointSize());

    const int lineCount = CountLines(Text);
    const int pictureTop = lineCount > 1 ? LineHeight : DialogForm::kSingleLinePictureTop;
    for (QLabel* each : { FehlerBild, InfoBild, FrageBild })
        each->move(each->x(), pictureTop);

    const int widest = DialogForm::FillLineLabels(LineLabels, SplitLines(Text, true));

    const int buttonCount = ButtonCount(Buttons);
    const int clientWidth = ClientWidth(widest, RowWidth(buttonCount, NeinKnopf->width()));

    JaKnopf->setVisible(Buttons & kJa);
    NeinKnopf->setVisible(Buttons & kNein);
    AbbruchKnopf->setVisible(Buttons & kAbbruch);
    const int buttonTop = lineCount * LineHeight + kButtonTopExtra;
    for (QPushButton* button : { JaKnopf, NeinKnopf, AbbruchKnopf })
        button->move(button->x(), buttonTop);

    const std::array<std::pair<QAbstractButton*, const std::string*>, 4> captions { {
        { JaKnopf, &kCaptionJa },
        { NeinKnopf, &kCaptionNein },
        { AbbruchKnopf, &kCaptionAbbruch },
        { NichtNochMalCB, &kCaptionCheckbox },
    } };
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const bool replaced = ButtonTexts && ButtonTexts->size() > i;
        captions[i].first->setText(Platform::ToQString(replaced ? (*ButtonTexts)[i] : *captions[i].second));
    }

    if (const auto lefts = PlaceButtons(clientWidth, Buttons, JaKnopf->width(), NeinKnopf->width())) {
        JaKnopf->move(lefts->Ja, buttonTop);
        NeinKnopf->move(lefts->Nein, buttonTop);
        AbbruchKnopf->move(lefts->Abbruch, buttonTop);
    }

    const int clientHeight
        = buttonTop + (ShowCheckbox ? kHeightExtraWithCheckbox : kHeightExtraWithoutCheckbox);
    setFixedSize(clientWidth, clientHeight);
    NichtNochMalCB->move(NichtNochMalCB->x(), clientHeight - kCheckboxFromBottom);
    NichtNochMalCB->setVisible(ShowCheckbox);

    this->DefaultButton = DefaultButton;
    NichtNochMalCB->setChecked(false);

    DialogForm::PlaceWindow(*this, OwnerForm);
    exec();
    return Answer;
}

void TFragefenster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFragefenster::FormShow()
{
    QPushButton* target = DefaultButton == 0 ? JaKnopf
        : DefaultButton == 1                 ? NeinKnopf
        : DefaultButton == 2                 ? AbbruchKnopf
                                             : nullptr;
    // A hidden button cannot take the focus; the focus chain's own choice applies then.
    if (target && !target->isHidden())
        target->setFocus(Qt::OtherFocusReason);
}

bool TFragefenster::FormShortCut(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape)
        return false;
    abbruchclick();
    return true;
}

bool TFragefenster::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormShortCut(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFragefenster::keyPressEvent(QKeyEvent* event)
{
    if (FormShortCut(*event)) {
        event->accept();
        return;
    }
    // A focused button has taken Enter already. Anything else reaching the dialog would make
    // QDialog press the auto-default button that last had the focus; no button is the default.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFragefenster::jaclick()
{
    Answer = kAnswerJa;
    close();
}

void TFragefenster::neinclick()
{
    Answer = kAnswerNein;
    close();
}

void TFragefenster::abbruchclick()
{
    Answer = kAnswerAbbruch;
    close();
}
