// SPDX-License-Identifier: MIT
#pragma once

// The window's own texts beyond the main tables: the history of deletions and restoring,
// the pictures' names for screen readers. CP1252, German at index 0, English at index 1.

#include "texts.h"

namespace Texts {

// The main window's button that opens the history, and the history dialog.
extern const TTextTable TxtRestoreButton;
extern const TTextTable TxtHistoryTitle;
extern const TTextTable TxtHistoryRestore;
extern const TTextTable TxtHistoryTime;
extern const TTextTable TxtHistoryKind;
extern const TTextTable TxtHistoryName;
extern const TTextTable TxtHistoryState;
extern const TTextTable TxtNothingToRestore;
// A bundle's kind and state as the history lists them.
extern const TTextTable TxtKindFurniture;
extern const TTextTable TxtKindGadget;
extern const TTextTable TxtStateStarted;
extern const TTextTable TxtStateComplete;
extern const TTextTable TxtStateFailed;
extern const TTextTable TxtStateUndone;
extern const TTextTable TxtStateRestored;
extern const TTextTable TxtStateRestoring;
extern const TTextTable TxtStateUnsettled;
// A bundle that cannot be read ("%s": why).
extern const TTextTable TxtStateDamaged;
// The restore's question ("%s": what comes back), its progress text, and what a "Nein" to
// an interrupted deletion leaves ("%s": the item's caption).
extern const TTextTable TxtAskRestore;
// The question for several bundles put back in one run.
extern const TTextTable TxtAskRestoreTogether;
// The history's note when the chosen items use files that only other deletions keep (the
// first "%s": the chosen items, the second: the items of those deletions).
extern const TTextTable TxtRestoreTogether;
extern const TTextTable TxtRestoreBringsBack;
extern const TTextTable TxtPicture;
extern const TTextTable TxtPictures;
extern const TTextTable TxtRegistryEntry;
extern const TTextTable TxtRestoring;
extern const TTextTable TxtUndoLater;
// The dialogs' pictures as a screen reader names them.
extern const TTextTable TxtIconQuestion;
extern const TTextTable TxtIconError;
extern const TTextTable TxtIconInformation;

} // namespace Texts
