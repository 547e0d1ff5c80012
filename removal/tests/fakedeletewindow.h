// SPDX-License-Identifier: MIT
#pragma once

// A stand-in for the main window's side of the delete workflow, for the removal engine's
// tests.

#include "deleteworkflow.h"
#include "ideletewindow.h"
#include "itemkind.h"
#include "itemlist.h"

#include "wineprefix.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Removal {

// Records every call as one line of a log; answers the question as told.
class TFakeWindow final : public IDeleteWindow {
public:
    TFakeWindow(const Platform::TWinePrefix& prefix, TItemKind kind)
        : prefix_(prefix)
        , kind_(kind)
    {
    }

    TAnswer Answer = TAnswer::Ja;
    std::string ThrowOnStatus; // ShowStatus of this text raises
    std::string HookStatus; // ShowStatus of this text (or "ask": the question) runs Hook
    std::function<void()> Hook;
    std::vector<std::string> Log;

    TAnswer AskQuestion(const std::string& text) override
    {
        Log.push_back("ask:" + text);
        if (HookStatus == "ask" && Hook)
            Hook();
        return Answer;
    }
    void ShowMessage(const std::string& text) override { Log.push_back("message:" + text); }
    void ShowStatusPanel() override { Log.push_back("panel"); }
    void HideStatusPanel() override { Log.push_back("hide"); }
    void ShowStatus(const std::string& text) override
    {
        Log.push_back("status:" + text);
        if (text == HookStatus && Hook)
            Hook();
        if (text == ThrowOnStatus)
            throw std::runtime_error("raised");
    }
    void BeginBusy() override { Log.push_back("busy"); }
    void EndBusy() override { Log.push_back("endbusy"); }
    void ProcessMessages() override { }
    int ReloadList() override
    {
        const auto locale = Catalogue::CollationLanguage(0);
        const auto items = kind_ == TItemKind::Furniture ? Catalogue::LoadFurnitureItems(prefix_, locale)
                                                         : Catalogue::LoadGadgetItems(prefix_, locale);
        Log.push_back("reload:" + std::to_string(items.size()));
        return static_cast<int>(items.size());
    }

private:
    Platform::TWinePrefix prefix_;
    TItemKind kind_;
};

// The status texts of a German run, and the texts with them; the status texts are
// distinct, so a log shows which step ran.
inline const std::string kSearching = "Suche Uni-Datei ...";
inline const std::string kDeletingScript = "L\xf6sche Uni-Datei ...";
inline const std::string kTextures = "L\xf6sche Texturen ...";
inline const std::string kPreview = "L\xf6sche Vorschaubild ...";
inline const std::string kSurface = "L\xf6sche Surface-Datei ...";
inline const std::string kRegistry = "L\xf6sche Registrierungsdaten ...";

// text with its first "%s" replaced by first, the next by second, as the run fills its texts.
inline std::string Fill(std::string text, const std::string& first, const std::string& second = {})
{
    for (const std::string* part : { &first, &second }) {
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *part);
    }
    return text;
}

inline TDeleteTexts GermanTexts()
{
    TDeleteTexts texts;
    texts.Question = "Wollen Sie dieses M\xf6"
                     "bel wirklich l\xf6schen?";
    texts.NotDeleted = "Das M\xf6"
                       "bel konnte nicht gel\xf6scht werden.";
    texts.PlannerRunning = "Plansmith l\xe4uft.";
    texts.OtherRunning = "Ein anderes Zorvik \xe4ndert diese Installation.";
    texts.Failed = "Fehlgeschlagen: %s\nNichts ge\xe4ndert.";
    texts.NotUndone = "Fehlgeschlagen: %s\nNicht zur\xfc"
                      "ckgelegt:\n%s";
    texts.SearchingScripts = kSearching;
    texts.DeletingScript = kDeletingScript;
    texts.DeletingTextures = kTextures;
    texts.DeletingPreview = kPreview;
    texts.DeletingSurface = kSurface;
    texts.DeletingRegistry = kRegistry;
    texts.Done = "OK";
    texts.Error = "Fehler";
    return texts;
}

} // namespace Removal
