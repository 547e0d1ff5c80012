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

// The question dialog: a picture, up to ten lines of text, any of the buttons "Ja", "Nein"
// and "Abbruch" and an optional check box. It sizes and places itself anew at every showing.
class TFragefenster final : public QDialog {
    Q_OBJECT

public:
    explicit TFragefenster(QWidget* parent = nullptr);
    ~TFragefenster() override;

    // Shows the question modally and returns 0 ("Ja"), 1 ("Nein") or 2 ("Abbruch", Escape,
    // the close box, or a call made while the dialog is already showing).
    // Strings are CP1252. Text: lines separated by "|", at most 10 shown; a line beginning
    // with "<b>" is bold without the prefix. IconKind: 0 information, 1 error, 2 question,
    // other none. OwnerForm: centred over it, or on the screen when null. DefaultButton:
    // 0/1/2 gets the focus. Buttons: bit 1 "Ja", bit 2 "Nein", bit 4 "Abbruch".
    // ButtonTexts (optional): captions of "Ja", "Nein", "Abbruch" and the check box, by position.
    uint8_t Execute(const std::string& Title, const std::string& Text, uint8_t IconKind, QWidget* OwnerForm,
        uint8_t DefaultButton, uint8_t Buttons, const std::vector<std::string>* ButtonTexts,
        bool ShowCheckbox);

    // The text pitch follows the font: Execute uses twice the point size. Points are converted
    // at 96 pixels per inch, the resolution the form's pixel layout is made for, whatever the
    // screen's resolution.
    void SetFontPointSize(int points);
    int FontPointSize() const;

    void SetLineHeight(int Value);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    bool FormShortCut(const QKeyEvent& key);
    void jaclick();
    void neinclick();
    void abbruchclick();

    QPushButton* JaKnopf = nullptr;
    QPushButton* NeinKnopf = nullptr;
    QPushButton* AbbruchKnopf = nullptr;
    QLabel* FehlerBild = nullptr;
    QLabel* InfoBild = nullptr;
    QLabel* FrageBild = nullptr;
    QCheckBox* NichtNochMalCB = nullptr;

    uint8_t DefaultButton = 0;
    std::array<QLabel*, 11> LineLabels {}; // indexed 1 to 10
    uint8_t Answer = 2;
    int32_t LineHeight = 24;
};
