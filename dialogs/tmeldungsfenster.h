#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

// The message dialog: a picture, up to ten lines of text, one button and an optional check
// box. It sizes and places itself anew at every showing.
class TMeldungsfenster final : public QDialog {
    Q_OBJECT

public:
    explicit TMeldungsfenster(QWidget* parent = nullptr);
    ~TMeldungsfenster() override;

    // Shows the message modally and returns 0 however it was closed, also at once when the
    // dialog is already showing. Strings are CP1252. Text: lines separated by "|", at most
    // 10 shown. IconKind: 0 information, 1 error, 2 question, other none. OwnerForm: centred
    // over it, or on the screen when null. ButtonTexts (optional): captions of the button and
    // of the check box, by position.
    uint8_t Execute(const std::string& Title, const std::string& Text, uint8_t IconKind, QWidget* OwnerForm,
        const std::vector<std::string>* ButtonTexts, bool ShowCheckbox);

    // The text pitch follows the font: Execute uses twice the point size. Points are converted
    // at 96 pixels per inch, the resolution the form's pixel layout is made for, whatever the
    // screen's resolution.
    void SetFontPointSize(int points);
    int FontPointSize() const;

    void SetLineHeight(int Value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    bool FormShortCut(const QKeyEvent& key);
    void OKKnopfClick();

    QPushButton* OKKnopf = nullptr;
    QLabel* fehlerbild = nullptr;
    QLabel* InfoBild = nullptr;
    QLabel* Fragebild = nullptr;
    QCheckBox* NichtNochMalCB = nullptr;

    std::array<QLabel*, 11> LineLabels {}; // indexed 1 to 10
    uint8_t Answer = 0;
    int32_t LineHeight = 24;
};
