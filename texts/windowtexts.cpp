// SPDX-License-Identifier: MIT
#include "windowtexts.h"

namespace Texts {

// CP1252: \xe4 ä, \xf6 ö, \xfc ü, \x84 and \x93 the German quotation marks, \x85 the
// ellipsis.
const TTextTable TxtRestoreButton { { "Wiederherstellen\x85", "Restore\x85" } };
// "\xf6" may stand unbroken before "schte", since s is no hex digit and ends the escape.
const TTextTable TxtHistoryTitle { { "Gel\xf6schte Elemente", "Deleted items" } };
// The & makes the next letter the button's access key: W in German, R in English.
const TTextTable TxtHistoryRestore { { "&Wiederherstellen", "&Restore" } };
const TTextTable TxtHistoryTime { { "Zeit", "Time" } };
const TTextTable TxtHistoryKind { { "Art", "Kind" } };
const TTextTable TxtHistoryName { { "Bezeichnung", "Name" } };
const TTextTable TxtHistoryState { { "Zustand", "State" } };
const TTextTable TxtNothingToRestore { { "Nichts wiederherzustellen.", "Nothing to restore." } };
// A hex escape takes in all hex digits after it, so "\xf6bel" in one piece would read b and e as
// part of the number. Ending the literal after \xf6 stops that, and the compiler joins the pieces
// again. The same split is needed wherever a to f or a digit follows an escape.
const TTextTable TxtKindFurniture { { "M\xf6"
                                      "bel",
    "Furniture" } };
const TTextTable TxtKindGadget { { "Gegenstand", "Gadget" } };
const TTextTable TxtStateStarted { { "unterbrochen", "interrupted" } };
const TTextTable TxtStateComplete { { "gel\xf6scht", "deleted" } };
const TTextTable TxtStateFailed { { "fehlgeschlagen", "failed" } };
const TTextTable TxtStateUndone { { "r\xfc"
                                    "ckg\xe4"
                                    "ngig gemacht",
    "undone" } };
const TTextTable TxtStateRestored { { "wiederhergestellt", "restored" } };
const TTextTable TxtStateUnsettled { { "r\xfc"
                                       "ckg\xe4"
                                       "ngig gemacht, ungekl\xe4rt",
    "undone, unsettled" } };
// Split before "digt" because d is a hex digit.
const TTextTable TxtStateDamaged { { "besch\xe4"
                                     "digt: %s",
    "damaged: %s" } };
const TTextTable TxtAskRestoreTogether { { "Wollen Sie diese Elemente zusammen wiederherstellen?",
    "Do you want to restore these items together?" } };
// The chosen items fill the first "%s" and the other deletions' items the second in both
// languages, so a translation has to keep that order. The quoted button name is TxtHistoryRestore
// without its &; change them together.
const TTextTable TxtRestoreTogether {
    { "%s braucht Dateien, die nur mit %s gel\xf6scht wurden. Beide sind "
      "ausgew\xe4hlt: \x84Wiederherstellen\x93 stellt sie zusammen wieder her.",
        "%s uses files that were deleted only with %s. Both are selected: \"Restore\" puts them back "
        "together." }
};
const TTextTable TxtStateRestoring { { "Wiederherstellen unterbrochen", "restore interrupted" } };
const TTextTable TxtAskRestore { { "Wollen Sie dieses Element wiederherstellen?",
    "Do you want to restore this item?" } };
const TTextTable TxtRestoreBringsBack { { "Zur\xfc"
                                          "ck kommen %s.",
    "%s will come back." } };
const TTextTable TxtPicture { { "Bild", "picture" } };
const TTextTable TxtPictures { { "Bilder", "pictures" } };
// Carries its article, unlike TxtPicture, so that it reads as a part of a sentence.
const TTextTable TxtRegistryEntry { { "der Registrierungseintrag", "the registry entry" } };
const TTextTable TxtRestoring { { "Stelle wieder her ...", "Restoring ..." } };
// Quotes the caption of TxtRestoreButton, ellipsis included, in each language; a new caption there
// has to be repeated here.
const TTextTable TxtUndoLater { { "Das L\xf6schen von \x84%s\x93 kann sp\xe4ter \xfc"
                                  "ber \x84Wiederherstellen\x85\x93 r\xfc"
                                  "ckg\xe4"
                                  "ngig gemacht werden.",
    "Deleting \"%s\" can be undone later with \"Restore\x85\"." } };
const TTextTable TxtIconQuestion { { "Frage", "Question" } };
const TTextTable TxtIconError { { "Fehler", "Error" } };
// Both entries are written out although they are equal: a missing one would be a null pointer,
// from which Txt would build its std::string.
const TTextTable TxtIconInformation { { "Information", "Information" } };

} // namespace Texts
