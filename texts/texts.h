// SPDX-License-Identifier: MIT
#pragma once

// The program's two-language text tables (German at index 0, English at index 1), as
// CP1252 bytes, and the interface language chosen once at start-up.

#include <cstdint>
#include <string>

namespace Texts {

struct TTextTable {
    const char* Text[2];
};

extern const TTextTable TxtYes;
extern const TTextTable TxtNo;
extern const TTextTable TxtAskDeleteFurniture;
extern const TTextTable TxtAskDeleteGadget;
extern const TTextTable TxtFurnitureTab;
extern const TTextTable TxtGadgetTab;
extern const TTextTable TxtDeleteFurniture;
extern const TTextTable TxtDeleteGadget;
extern const TTextTable TxtClose;
extern const TTextTable TxtStatus;
extern const TTextTable TxtNoInstallation;
extern const TTextTable TxtSearchingScripts;
extern const TTextTable TxtDeletingScript;
extern const TTextTable TxtDeletingTextures;
extern const TTextTable TxtDeletingPreview;
extern const TTextTable TxtDeletingSurface;
extern const TTextTable TxtDeletingRegistry;
extern const TTextTable TxtFurnitureNotDeleted;
extern const TTextTable TxtGadgetNotDeleted;
extern const TTextTable TxtError;
extern const TTextTable TxtDone;
// Shown instead of starting a deletion while the planner's wineserver holds the registry.
extern const TTextTable TxtHostRunning;
// zorvik-cli: how `show` marks a texture or surface name, and the headings of `audit`.
extern const TTextTable TxtOnlyThisItem;
extern const TTextTable TxtAlsoUsedBy;
extern const TTextTable TxtAuditEntryWithoutBlock;
extern const TTextTable TxtAuditBlockWithoutEntry;
extern const TTextTable TxtAuditMissingFile;
extern const TTextTable TxtAuditUnreferenced;
extern const TTextTable TxtAuditClean;
// The chooser shown at start when several prefixes hold the planner, and the line that
// says where the planner was looked for.
extern const TTextTable TxtChoosePrefix;
extern const TTextTable TxtCancel;
extern const TTextTable TxtBrowse;
extern const TTextTable TxtBrowseTitle;
extern const TTextTable TxtSearchedIn;
// zorvik-cli's one question before deleting several items ("%d": their number), and the
// answers it takes after it.
extern const TTextTable TxtAskDeleteItems;
extern const TTextTable TxtAnswerHint;
// The parts of the sentence that says what a deletion will change and delete
// (deletionsummary.h): nouns in singular and plural, and the verbs around them ("%s").
extern const TTextTable TxtUniFile;
extern const TTextTable TxtUniFiles;
extern const TTextTable TxtTexture;
extern const TTextTable TxtTextures;
extern const TTextTable TxtPreviewImage;
extern const TTextTable TxtPreviewImages;
extern const TTextTable TxtSurfaceFile;
extern const TTextTable TxtSurfaceFiles;
extern const TTextTable TxtSummaryChangedOne;
extern const TTextTable TxtSummaryChangedMany;
extern const TTextTable TxtSummaryDeletedOne;
extern const TTextTable TxtSummaryDeletedMany;
extern const TTextTable TxtSummaryAnd;
extern const TTextTable TxtSummaryNothing;
// Shown instead of the no-installation message when user.reg exists but cannot be read or
// parsed ("%s": the file, then the reason), and the reasons that are not the system's.
extern const TTextTable TxtHiveUnreadable;
extern const TTextTable TxtHiveByteOrderMark;
extern const TTextTable TxtHiveNulBytes;
extern const TTextTable TxtHiveNotWineHeader;
extern const TTextTable TxtHiveMalformed;
// user.reg's "#arch=" (the first "%s") is not system.reg's (the second).
extern const TTextTable TxtHiveForeignArch;
// The description a screen reader gives a preview view: whether it shows a picture.
extern const TTextTable TxtPreviewShown;
extern const TTextTable TxtNoPreview;
// The question at start when a deletion of this prefix was cut off ("%s": the item's
// caption), and the heading of the conflicts that keep it from being undone.
extern const TTextTable TxtAskUndoInterrupted;
// A restore of that item that was cut off halfway ("%s": the item's display text), and a
// restore that failed ("%s": what failed; what it had done is undone).
extern const TTextTable TxtAskCompleteRestore;
extern const TTextTable TxtRestoreFailed;
extern const TTextTable TxtRestoreConflicts;
// The steps of a restore: a file put back, a script file written back with the item's
// block ("%s": the file's name), the registry entry.
extern const TTextTable TxtRestoringFile;
extern const TTextTable TxtRestoringScript;
extern const TTextTable TxtRestoringRegistry;
// A deletion or restore of this prefix that another Zorvik program is running.
extern const TTextTable TxtOtherZorvikRunning;
// A deletion stopped by a failure and put back ("%s": what failed), and one whose undo
// left things out (then "%s": what could not be put back, a line each).
extern const TTextTable TxtDeletionFailed;
extern const TTextTable TxtDeletionNotUndone;

// Fixed texts, the same in both languages.
inline constexpr const char* kProgramName = "Zorvik";
inline constexpr const char* kWindowCaption = "Zorvik V1.00 Beta 1";

// 0 while the interface language is German, 1 while it is English. German until
// SetInterfaceLanguage is called.
int LangIndex();

// German when the language id's low 8 bits are 7 (1031, 2055, 3079, 4103, 5127 ...),
// English otherwise.
void SetInterfaceLanguage(std::uint16_t languageId);

// The table's entry at the current language index, read when the text is shown.
inline std::string Txt(const TTextTable& table)
{
    return table.Text[LangIndex()];
}

} // namespace Texts
