// SPDX-License-Identifier: MIT
#pragma once

#include "prefixdiscovery.h"

#include <QDialog>

#include <filesystem>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// Shown at start when several Wine prefixes hold the planner: one line per prefix
// ("manager — name — path"), OK, Cancel, and Browse… for a folder of the user's own. A
// browsed folder that holds no planner is refused with the reason, and the chooser stays.
class TPrefixChooser final : public QDialog {
    Q_OBJECT

public:
    TPrefixChooser(
        std::vector<Discovery::TCandidate> candidates, std::filesystem::path home, QWidget* parent = nullptr);
    ~TPrefixChooser() override;

    // The prefix chosen, once the dialog was accepted.
    std::optional<std::filesystem::path> Chosen() const { return chosen_; }

    // What Browse… does with the folder the folder dialog returned.
    void BrowsedTo(const std::filesystem::path& folder);

    // Where Browse… starts: the folder holding the first candidate, else ~/.wine, else home.
    std::filesystem::path BrowseStart() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKKnopfClick();
    void DurchsuchenKnopfClick();

    std::vector<Discovery::TCandidate> candidates_;
    std::filesystem::path home_;
    std::optional<std::filesystem::path> chosen_;

    QLabel* FrageLabel = nullptr;
    QListWidget* PrefixList = nullptr;
    QLabel* FehlerLabel = nullptr;
    QPushButton* DurchsuchenKnopf = nullptr;
    QPushButton* OKKnopf = nullptr;
    QPushButton* AbbruchKnopf = nullptr;
};
