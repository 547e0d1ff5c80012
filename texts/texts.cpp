// SPDX-License-Identifier: MIT
#include "texts.h"

namespace Texts {

namespace {
// Holds the window's and the workflow's texts in German and English, and the choice between the
// two. In each table the German text comes first and the English second, so this index, 0 or 1, is
// a position in the table. SetInterfaceLanguage sets it from a language id and LangIndex hands it
// out. It is one value for the whole process and starts as German, so the language has to be set
// before the first text is fetched.
int gLangIndex = 0;
} // namespace

// CP1252: \xe4 ä, \xf6 ö, \xfc ü, \xdf ß.
const TTextTable TxtYes { { "&Ja", "&Yes" } };
const TTextTable TxtNo { { "&Nein", "&No" } };
// Split after \xf6 because b and e are hex digits and would be read as part of the escape. The
// other split literals here have the same reason.
const TTextTable TxtAskDeleteFurniture { { "Wollen Sie dieses M\xf6"
                                           "bel wirklich l\xf6schen?",
    "Do you really want to delete this furniture?" } };
const TTextTable TxtAskDeleteGadget { { "Wollen Sie diesen Gegenstand wirklich l\xf6schen?",
    "Do you really want to delete this gadget?" } };
const TTextTable TxtFurnitureTab { { "M\xf6"
                                     "bel",
    "Furnitures" } };
const TTextTable TxtGadgetTab { { "Gegenst\xe4nde", "Gadgets" } };
const TTextTable TxtDeleteFurniture { { "M\xf6"
                                        "bel l\xf6schen",
    "Delete Furniture" } };
const TTextTable TxtDeleteGadget { { "Gegenstand l\xf6schen", "Delete Gadget" } };
const TTextTable TxtClose { { "Schlie\xdf"
                              "en",
    "Close" } };
const TTextTable TxtStatus { { "Status", "Status" } };
const TTextTable TxtNoInstallation { { "Keine Ostrel-Installation gefunden.",
    "No Ostrel installation found." } };
// The three dots are plain characters here and in the status texts that follow, while TxtBrowse
// uses the single character \x85.
const TTextTable TxtSearchingScripts { { "Suche Uni-Datei ...", "Searching for uni-files ..." } };
const TTextTable TxtDeletingScript { { "L\xf6sche Uni-Datei ...", "Deleting uni-file ..." } };
const TTextTable TxtDeletingTextures { { "L\xf6sche Texturen ...", "Deleting textures ..." } };
const TTextTable TxtDeletingPreview { { "L\xf6sche Vorschaubild ...", "Deleting preview image ..." } };
const TTextTable TxtDeletingSurface { { "L\xf6sche Surface-Datei ...", "Deleting surface file ..." } };
const TTextTable TxtDeletingRegistry { { "L\xf6sche Registrierungsdaten ...",
    "Deleting registry keys ..." } };
const TTextTable TxtFurnitureNotDeleted { { "Das M\xf6"
                                            "bel konnte nicht gel\xf6scht werden.",
    "The furniture could not be deleted." } };
const TTextTable TxtGadgetNotDeleted { { "Der Gegenstand konnte nicht gel\xf6scht werden.",
    "The gadget could not be deleted." } };
const TTextTable TxtError { { "Fehler", "Error" } };
const TTextTable TxtDone { { "OK", "OK" } };
const TTextTable TxtHostRunning {
    { "Plansmith l\xe4uft noch. Bitte beenden Sie Plansmith und versuchen Sie es dann erneut.",
        "Plansmith is still running. Please close Plansmith and try again." }
};
const TTextTable TxtOnlyThisItem { { "nur dieses Element", "only this item" } };
const TTextTable TxtAlsoUsedBy { { "auch verwendet von:", "also used by:" } };
const TTextTable TxtAuditEntryWithoutBlock { { "Registrierungseintrag ohne Block in einer Uni-Datei:",
    "Registry entry whose block no uni-file holds:" } };
const TTextTable TxtAuditBlockWithoutEntry { { "Block ohne Registrierungseintrag:",
    "Block that no registry entry names:" } };
const TTextTable TxtAuditMissingFile { { "Keine Datei f\xfcr:", "No file for:" } };
const TTextTable TxtAuditUnreferenced { { "Von nichts verwendet (wird nicht gel\xf6scht):",
    "Unreferenced (not deleted):" } };
const TTextTable TxtAuditClean { { "Keine Befunde.", "No findings." } };
const TTextTable TxtChoosePrefix {
    { "Ostrel ist in mehreren Wine-Umgebungen installiert. Welche soll Zorvik verwenden?",
        "Ostrel is installed in several Wine prefixes. Which one should Zorvik use?" }
};
const TTextTable TxtCancel { { "Abbrechen", "Cancel" } };
// \x85 is the ellipsis.
const TTextTable TxtBrowse { { "&Durchsuchen\x85", "&Browse\x85" } };
const TTextTable TxtBrowseTitle { { "Wine-Umgebung w\xe4hlen", "Choose a Wine prefix" } };
const TTextTable TxtSearchedIn { { "Gesucht in:", "Searched in:" } };
// The one text with "%d": it takes the count as a number, and Texts::Fill, which looks for "%s",
// would leave it standing. It is worded for more than one item.
const TTextTable TxtAskDeleteItems { { "Wollen Sie diese %d Elemente wirklich l\xf6schen?",
    "Do you really want to delete these %d items?" } };
// The letters are those after the & in TxtYes and TxtNo, so j belongs to German and y to English.
// The capital N marks No as the default, as is the custom on a console.
const TTextTable TxtAnswerHint { { "[j/N]", "[y/N]" } };
// The nouns come in pairs, one and many, without an article, so that a count can stand before
// them: "1 Uni-Datei", "3 Texturen".
const TTextTable TxtUniFile { { "Uni-Datei", "uni-file" } };
const TTextTable TxtUniFiles { { "Uni-Dateien", "uni-files" } };
const TTextTable TxtTexture { { "Textur", "texture" } };
const TTextTable TxtTextures { { "Texturen", "textures" } };
const TTextTable TxtPreviewImage { { "Vorschaubild", "preview image" } };
const TTextTable TxtPreviewImages { { "Vorschaubilder", "preview images" } };
const TTextTable TxtSurfaceFile { { "Surface-Datei", "surface file" } };
const TTextTable TxtSurfaceFiles { { "Surface-Dateien", "surface files" } };
// Lower case where the part follows "; ": the sentence's first letter is raised.
const TTextTable TxtSummaryChangedOne { { "ge\xe4ndert wird %s", "%s will be changed" } };
// German needs its own text for many ("wird", "werden"), while in English both are the same. "%s"
// takes the counted nouns: "ge\xe4ndert werden %s" with "2 Uni-Dateien".
const TTextTable TxtSummaryChangedMany { { "ge\xe4ndert werden %s", "%s will be changed" } };
const TTextTable TxtSummaryDeletedOne { { "gel\xf6scht wird %s", "%s will be deleted" } };
const TTextTable TxtSummaryDeletedMany { { "gel\xf6scht werden %s", "%s will be deleted" } };
// The spaces belong to the text, as it is put between two parts without more.
const TTextTable TxtSummaryAnd { { " und ", " and " } };
const TTextTable TxtSummaryNothing { { "Keine Datei wird ge\xe4ndert oder gel\xf6scht.",
    "No file will be changed or deleted." } };
// Takes the file, then the reason. The reasons are the texts that follow, which is why they have
// no full stop.
const TTextTable TxtHiveUnreadable { { "Die Registrierungsdatei %s kann nicht gelesen werden: %s",
    "The registry file %s cannot be read: %s" } };
const TTextTable TxtHiveByteOrderMark { { "Sie beginnt mit einer Byte-Order-Markierung",
    "it starts with a byte-order mark" } };
const TTextTable TxtHiveNulBytes { { "Sie enth\xe4lt NUL-Bytes", "it holds NUL bytes" } };
const TTextTable TxtHiveNotWineHeader { { "Ihre erste Zeile ist nicht \"WINE REGISTRY Version 2\"",
    "its first line is not \"WINE REGISTRY Version 2\"" } };
const TTextTable TxtHiveMalformed { { "Wine w\xfcrde sie nicht laden", "Wine would not load it" } };
// Takes the file's own architecture first, then that of system.reg: with win32 and win64 it reads
// "its #arch=win32 does not match #arch=win64 in system.reg".
const TTextTable TxtHiveForeignArch {
    { "ihr #arch=%s passt nicht zu #arch=%s in system.reg; Wine w\xfcrde sie "
      "nicht laden",
        "its #arch=%s does not match #arch=%s in system.reg; Wine would not load it" }
};
const TTextTable TxtPreviewShown { { "Vorschaubild", "Preview picture" } };
const TTextTable TxtNoPreview { { "Kein Vorschaubild", "No preview picture" } };
// \x84 and \x93 are the German quotation marks.
const TTextTable TxtAskUndoInterrupted { { "Das L\xf6schen von \x84%s\x93 wurde unterbrochen. Soll es r\xfc"
                                           "ckg\xe4"
                                           "ngig gemacht werden?",
    "Deleting \"%s\" was interrupted. Do you want to undo it?" } };
const TTextTable TxtAskCompleteRestore {
    { "Das Wiederherstellen von \x84%s\x93 wurde unterbrochen. Soll es jetzt "
      "abgeschlossen werden?",
        "Restoring \"%s\" was interrupted. Do you want to complete it now?" }
};
const TTextTable TxtRestoreFailed { { "Das Wiederherstellen ist fehlgeschlagen: %s",
    "The restore failed: %s" } };
const TTextTable TxtRestoreConflicts { { "Das L\xf6schen kann nicht r\xfc"
                                         "ckg\xe4"
                                         "ngig gemacht werden:",
    "The deletion cannot be undone:" } };
// "%s" stands in the middle in German, since the verb is split around it ("Lege ... zur\xfcck"); a
// name added at the end of the text would not do.
const TTextTable TxtRestoringFile { { "Lege %s zur\xfc"
                                      "ck ...",
    "Putting back %s ..." } };
const TTextTable TxtRestoringScript { { "Schreibe %s zur\xfc"
                                        "ck ...",
    "Writing back %s ..." } };
const TTextTable TxtRestoringRegistry { { "Stelle den Registrierungseintrag wieder her ...",
    "Restoring the registry entry ..." } };
const TTextTable TxtOtherZorvikRunning { { "Ein anderes Zorvik \xe4ndert gerade diese Installation. Es wurde "
                                           "nichts ge\xe4ndert.",
    "Another Zorvik is changing this installation. Nothing was changed." } };
const TTextTable TxtDeletionFailed { { "Das L\xf6schen ist fehlgeschlagen: %s\nEs wurde nichts ge\xe4ndert.",
    "The deletion failed: %s\nNothing was changed." } };
// For the case where TxtDeletionFailed would be untrue: something stayed changed. Takes the
// reason, then what could not be put back, which starts on a line of its own.
const TTextTable TxtDeletionNotUndone { { "Das L\xf6schen ist fehlgeschlagen: %s\nNicht zur\xfc"
                                          "ckgelegt werden konnte:\n%s",
    "The deletion failed: %s\nThis could not be put back:\n%s" } };

// Gives 0 for German and 1 for English, the position of the text in a table.
int LangIndex()
{
    return gLangIndex;
}

// Takes a Windows language id, whose low byte gives the language here and whose high byte, with
// the region, is dropped. 0x0407 (Germany) and 0x0807 (Switzerland) both leave 7 and choose
// German; 0x0409 leaves 9 and chooses English, as does any other language, French for one.
void SetInterfaceLanguage(std::uint16_t languageId)
{
    gLangIndex = (languageId & 0xFF) == 7 ? 0 : 1;
}

} // namespace Texts
