// SPDX-License-Identifier: MIT
#include "tdialogform.h"

#include "qtext.h"
#include "textutil.h"
#include "tvisibleaccessible.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace Dialogs {

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 310;
constexpr int kInitialLineHeight = 24;
constexpr int kFontPixels = 11;
const QRect kCheckboxGeometry(16, 284, 409, 17);

// The position given here is provisional: FormCreate moves the pictures to one common place. The
// dialog is the parent and so owns the label.
QLabel* CreatePicture(QDialog& dialog, const QString& name, TPictureKind kind, int left)
{
    auto* picture = new QLabel(&dialog);
    picture->setObjectName(name);
    picture->setPixmap(TransparentPicture(kind));
    picture->setGeometry(left, 16, kPictureSize, kPictureSize);
    picture->hide();
    return picture;
}

void ShowBlank(QLabel& label)
{
    label.setText(QStringLiteral(" "));
    label.setToolTip(QString());
    label.setAccessibleDescription(QString());
    label.adjustSize();
}

// The widest the dialog may be: the available width of the screen it is shown on.
int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

// text cut in its middle with "\u2026" so that it is at most maxWidth wide in metrics.
QString CutToWidth(const QString& text, int maxWidth, const QFontMetrics& metrics)
{
    const auto cut = CutInMiddle(
        static_cast<std::size_t>(text.size()), maxWidth, [&](std::size_t head, std::size_t tail) {
            if (head == static_cast<std::size_t>(text.size()))
                return metrics.horizontalAdvance(text);
            return metrics.horizontalAdvance(text.left(static_cast<qsizetype>(head)) + QChar(0x2026)
                + text.right(static_cast<qsizetype>(tail)));
        });
    if (!cut.Cut)
        return text;
    return text.left(static_cast<qsizetype>(cut.Head)) + QChar(0x2026)
        + text.right(static_cast<qsizetype>(cut.Tail));
}

} // namespace

TDialogForm::TDialogForm(const QString& name, std::initializer_list<TButtonPlace> buttons,
    const TPictureNames& pictureNames, const std::string& checkboxCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(name);
    // A fixed dialog frame with only a close box, kept above the main window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(false);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kFontPixels);
    font.setBold(false);
    font.setItalic(false);
    setFont(font);

    setFixedSize(kClientWidth, kClientHeight);

    for (const TButtonPlace& place : buttons) {
        auto* button = new QPushButton(place.Caption, this);
        button->setObjectName(place.Name);
        button->setGeometry(place.Geometry);
        // Enter presses the focused button itself (a push button in a dialog is auto-default);
        // no button is the dialog's fixed default.
        button->setAutoDefault(true);
        button->setDefault(false);
        WatchKeys(*button);
        buttons_.push_back(button);
    }

    pictures_[static_cast<std::size_t>(TPictureKind::Error)]
        = CreatePicture(*this, pictureNames.Error, TPictureKind::Error, 16);
    pictures_[static_cast<std::size_t>(TPictureKind::Information)]
        = CreatePicture(*this, pictureNames.Information, TPictureKind::Information, 128);
    pictures_[static_cast<std::size_t>(TPictureKind::Question)]
        = CreatePicture(*this, pictureNames.Question, TPictureKind::Question, 72);

    NichtNochMalCB = new QCheckBox(Platform::ToQString(checkboxCaption), this);
    NichtNochMalCB->setObjectName(QStringLiteral("NichtNochMalCB"));
    NichtNochMalCB->setGeometry(kCheckboxGeometry);
    WatchKeys(*NichtNochMalCB);

    placement_ = new TOuterPlacement(*this);
    PresentShownChildrenOnly(*this, QAccessible::Dialog);
    FormCreate();
}

TDialogForm::~TDialogForm()
{
    FormDestroy();
}

void TDialogForm::FormCreate()
{
    LineHeight = kInitialLineHeight;
    for (int i = 1; i <= kMaxLines; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(i));
        // Plain text: a line is shown as written, a "<b>" included.
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(kTextLeft, LineTop(i, LineHeight), 100, 16);
        ShowBlank(*label);
        lineLabels_[i] = label;
    }
    for (QLabel* picture : pictures_)
        picture->move(kPictureLeft, LineHeight);
}

void TDialogForm::FormDestroy()
{
    for (int i = 1; i <= kMaxLines; ++i) {
        // Deleting a child takes it out of the dialog's child list, so QWidget's destructor does
        // not delete it a second time.
        delete lineLabels_[i];
        lineLabels_[i] = nullptr;
    }
}

// The filter sees a key before the control does, so FormShortCut can take one that the control
// would otherwise use.
void TDialogForm::WatchKeys(QWidget& control)
{
    control.installEventFilter(this);
}

// The size is set in pixels because FontPointSize reads pixelSize(), which is -1 for a font sized
// in points. 9 points become 9 * 96 / 72 = 12 pixels.
void TDialogForm::SetFontPointSize(int points)
{
    QFont font = this->font();
    font.setPixelSize(PointsToPixels(points));
    setFont(font);
}

int TDialogForm::FontPointSize() const
{
    return PixelsToPoints(font().pixelSize());
}

void TDialogForm::NamePictures(
    const std::string& error, const std::string& information, const std::string& question)
{
    pictures_[static_cast<std::size_t>(TPictureKind::Error)]->setAccessibleName(Platform::ToQString(error));
    pictures_[static_cast<std::size_t>(TPictureKind::Information)]->setAccessibleName(
        Platform::ToQString(information));
    pictures_[static_cast<std::size_t>(TPictureKind::Question)]->setAccessibleName(
        Platform::ToQString(question));
}

void TDialogForm::SetLineHeight(int Value)
{
    LineHeight = Value;
    for (int i = 1; i <= kMaxLines; ++i)
        lineLabels_[i]->move(lineLabels_[i]->x(), LineTop(i, LineHeight));
}

TDialogForm::TTextLayout TDialogForm::LayOutText(
    const std::string& title, const std::string& text, TIconKind iconKind, bool boldPrefix)
{
    for (QLabel* picture : pictures_)
        picture->hide();
    QLabel* picture = iconKind == TIconKind::Information
        ? pictures_[static_cast<std::size_t>(TPictureKind::Information)]
        : iconKind == TIconKind::Error    ? pictures_[static_cast<std::size_t>(TPictureKind::Error)]
        : iconKind == TIconKind::Question ? pictures_[static_cast<std::size_t>(TPictureKind::Question)]
                                          : nullptr;
    if (picture)
        picture->show();

    const int lineCount = CountLines(text);
    // Lines beyond the text stay blank and hidden, so that a screen reader meets only the
    // text's own lines.
    for (int i = 1; i <= kMaxLines; ++i) {
        ShowBlank(*lineLabels_[i]);
        lineLabels_[i]->setVisible(i <= lineCount);
    }
    setWindowTitle(Platform::ToQString(title));
    SetLineHeight(LineHeightFor(FontPointSize()));

    const int pictureTop = PictureTop(lineCount, LineHeight);
    for (QLabel* each : pictures_)
        each->move(each->x(), pictureTop);

    const std::vector<TextLine> lines = SplitLines(text, boldPrefix);
    // No line makes the dialog wider than the screen: a longer one is cut in its middle,
    // and its whole text stays in its tooltip and in the dialog's description.
    const QMargins frame = placement_->KnownFrame();
    const int maxWidth = MaxLineWidth(ScreenWidth(), frame.left() + frame.right());
    QStringList spoken { windowTitle() };
    TTextLayout layout;
    for (std::size_t k = 0; k < lines.size() && k < static_cast<std::size_t>(kMaxLines); ++k) {
        QLabel* label = lineLabels_[k + 1];
        // Only the weight is set on the label, so every other font property still follows
        // the dialog's font when that changes.
        QFont style;
        style.setWeight(lines[k].Bold ? QFont::Bold : QFont::Normal);
        label->setFont(style);
        // A control character in a name from outside is shown written out, never as a
        // line break or a gap.
        const QString whole = Platform::ToQString(VisibleText(lines[k].Caption));
        const QString shown = CutToWidth(whole, maxWidth, QFontMetrics(label->font()));
        label->setText(shown);
        label->setToolTip(shown == whole ? QString() : whole);
        label->setAccessibleDescription(shown == whole ? QString() : whole);
        label->adjustSize();
        layout.Widest = std::max(layout.Widest, label->width());
        if (!whole.trimmed().isEmpty())
            spoken << whole;
    }
    // Title and text as one, in reading order, for a screen reader that reads the dialog.
    setAccessibleDescription(spoken.join(QLatin1Char('\n')));
    layout.ButtonTop = ButtonTop(lineCount, LineHeight);
    return layout;
}

void TDialogForm::FinishLayout(int clientWidth, int buttonTop, bool showCheckbox)
{
    const int clientHeight = ClientHeight(buttonTop, showCheckbox);
    setFixedSize(clientWidth, clientHeight);
    NichtNochMalCB->move(NichtNochMalCB->x(), CheckboxTop(clientHeight));
    NichtNochMalCB->setVisible(showCheckbox);
    NichtNochMalCB->setChecked(false);
}

void TDialogForm::RunModal(QWidget* owner)
{
    // Placing comes first because exec() returns only when the dialog has closed. Its result is
    // dropped, so the derived dialog has to keep the answer.
    placement_->Place(owner);
    exec();
}

bool TDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the delivery, so the control does not see a key that FormShortCut took.
    if (event->type() == QEvent::KeyPress && FormShortCut(static_cast<const QKeyEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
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

} // namespace Dialogs
