// SPDX-License-Identifier: MIT
#pragma once

// What the question and the message dialog share: the form (fixed frame, colour, font), the
// three pictures, up to ten text lines with their pitch, the check box, the key handling, and
// the first and last steps of every showing. Each dialog adds its buttons, its result and
// its keys.

#include "dialoglayout.h"
#include "dialogpictures.h"
#include "touterplacement.h"

#include <QDialog>
#include <QString>

#include <QRect>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace Dialogs {

class TDialogForm : public QDialog {
    Q_OBJECT

public:
    ~TDialogForm() override;

    // The text pitch follows the font: Execute uses twice the point size. Points are converted
    // at 96 pixels per inch, the resolution the form's pixel layout is made for, whatever the
    // screen's resolution.
    void SetFontPointSize(int points);
    int FontPointSize() const;

    void SetLineHeight(int Value);

    // The names a screen reader gives the error, information and question pictures (CP1252).
    void NamePictures(const std::string& error, const std::string& information, const std::string& question);

protected:
    // Object names of the three pictures, which differ between the two forms.
    struct TPictureNames {
        QString Error;
        QString Information;
        QString Question;
    };

    // A push button of the form: Enter presses it while it has the focus, and its keys go
    // through FormShortCut first.
    struct TButtonPlace {
        QString Name;
        QString Caption;
        QRect Geometry;
    };

    // name is the object name and the caption until the first showing. The buttons come
    // first in the focus chain, in the order given, before the check box.
    TDialogForm(const QString& name, std::initializer_list<TButtonPlace> buttons,
        const TPictureNames& pictureNames, const std::string& checkboxCaption, QWidget* parent);

    // The buttons given to the constructor, by position.
    QPushButton* Button(std::size_t index) const { return buttons_.at(index); }

    // The first steps of a showing: the caption, the picture of iconKind, the pitch from the
    // font, and the text's lines (with boldPrefix, "<b>" at a line's start makes it bold);
    // lines beyond the text are blank and hidden. Returns the widest line's width and the top of the
    // button row.
    struct TTextLayout {
        int Widest = 0;
        int ButtonTop = 0;
    };
    TTextLayout LayOutText(
        const std::string& title, const std::string& text, TIconKind iconKind, bool boldPrefix);

    // Sizes the client area and puts the check box, unticked, at its bottom or hides it.
    void FinishLayout(int clientWidth, int buttonTop, bool showCheckbox);

    // Places the window (outer frame) over owner, or in the middle of the primary screen, and
    // runs it modally.
    void RunModal(QWidget* owner);

    // The dialog's own keys (Escape at least), from whichever control has the focus. True
    // when the key was taken.
    virtual bool FormShortCut(const QKeyEvent& key) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QCheckBox* NichtNochMalCB = nullptr;
    int32_t LineHeight = 24;

private:
    void FormCreate();
    void FormDestroy();
    void WatchKeys(QWidget& control);

    std::vector<QPushButton*> buttons_;
    TOuterPlacement* placement_ = nullptr;
    std::array<QLabel*, 3> pictures_ {}; // by TPictureKind
    std::array<QLabel*, kMaxLines + 1> lineLabels_ {}; // indexed 1 to 10
};

} // namespace Dialogs
