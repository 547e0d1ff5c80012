// SPDX-License-Identifier: MIT
#include "clitexts.h"

namespace Texts {

// CP1252: \xe4 ä, \xf6 ö, \xfc ü, \xdf ß.
const TTextTable TxtCliHelp {
    { "Listet, zeigt, pr\xfc"
      "ft, l\xf6scht und stellt die Ostrel-Katalogelemente wieder her, die\n"
      "der Raumplaner Plansmith installiert hat.\n"
      "\n"
      "Aufruf: zorvik-cli [--prefix DIR] [--json] BEFEHL [ARGUMENTE]\n"
      "\n"
      "Befehle:\n"
      "  list      die Elemente, wie das Fenster sie listet\n"
      "  show      Bl\xf6"
      "cke, Namen und Vorschaubilder eines Elements\n"
      "  plan      was das L\xf6schen von Elementen t\xe4te; \xe4ndert nichts\n"
      "  delete    l\xf6scht Elemente mit den Schritten des Fensters\n"
      "  history   die Wiederherstellungspakete des Pr\xe4"
      "fixes, neueste zuerst\n"
      "  restore   stellt eine L\xf6schung wieder her\n"
      "  audit     Eintr\xe4ge, Bl\xf6"
      "cke und Dateien, die nicht zusammenpassen\n"
      "  prefixes  die gefundenen Wine-Pr\xe4"
      "fixe und welche den Planer enthalten\n"
      "  help      die Hilfe eines Befehls\n"
      "\n"
      "Optionen:\n"
      "  --prefix DIR  das Wine-Pr\xe4"
      "fix DIR verwenden (sonst $WINEPREFIX, sonst das eine\n"
      "                gefundene Pr\xe4"
      "fix mit dem Planer)\n"
      "  --json        ein JSON-Dokument auf der Standardausgabe, auch bei jedem Fehler\n"
      "  -h, --help    diese Hilfe; BEFEHL --help oder help BEFEHL: die Hilfe des Befehls\n"
      "  --version     die Version\n"
      "\n"
      "ITEM ist ein Wertname der Registrierung oder ein Anzeigetext, zuerst genau\n"
      "verglichen, dann ohne Unterschied der ASCII-Gro\xdf- und Kleinschreibung. Daten gehen\n"
      "auf die Standardausgabe, Meldungen auf die Standardfehlerausgabe.\n",
        "Lists, shows, checks, deletes and restores the Ostrel catalogue items that the\n"
        "Plansmith room planner has installed.\n"
        "\n"
        "Usage: zorvik-cli [--prefix DIR] [--json] COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  list      the items as the window lists them\n"
        "  show      an item's blocks, names and preview files\n"
        "  plan      what deleting items would do; changes nothing\n"
        "  delete    deletes items with the window's steps\n"
        "  history   the restore bundles of the prefix, newest first\n"
        "  restore   puts a deletion back\n"
        "  audit     entries, blocks and files that do not fit together\n"
        "  prefixes  the Wine prefixes found, and which hold the planner\n"
        "  help      the help of a command\n"
        "\n"
        "Options:\n"
        "  --prefix DIR  use the Wine prefix DIR (else $WINEPREFIX, else the one prefix\n"
        "                found holding the planner)\n"
        "  --json        one JSON document on standard output, also for every failure\n"
        "  -h, --help    this help; COMMAND --help or help COMMAND: that command's help\n"
        "  --version     the version\n"
        "\n"
        "ITEM is a registry value name or a display text, matched exactly first, then with\n"
        "ASCII case ignored. Data goes to standard output, messages to standard error.\n" }
};
// Starts with a line break so that a blank line parts it from the help text it is added to, which
// ends in a line break itself.
const TTextTable TxtCliHelpWindows {
    { "\n"
      "Unter Windows arbeitet zorvik-cli auf der Registrierung des angemeldeten Benutzers:\n"
      "--prefix hat dort keine Bedeutung, und prefixes nennt die Installation des\n"
      "Benutzers oder \"none\".\n",
        "\n"
        "On Windows zorvik-cli works on the current user's registry: --prefix has no\n"
        "meaning there, and prefixes prints the current user's installation or \"none\".\n" }
};
// A \x escape takes in all hex digits that follow it, and c is one: "\xfcckgabe" would be read as
// a single, too large character. The literal is therefore split after the escape wherever a letter
// from a to f (or a digit) comes next; "gel\xf6scht" needs no split, as s is no hex digit. Scripts
// may test these numbers, so a changed exit code has to be changed here in both languages.
const TTextTable TxtCliExitCodes {
    { "\n"
      "R\xfc"
      "ckgabewerte:\n"
      "  0  erledigt\n"
      "  1  etwas nicht erledigt (ein Element nicht gel\xf6scht, Befunde der Pr\xfc"
      "fung, ein\n"
      "     Konflikt beim Wiederherstellen, ein Schreibfehler)\n"
      "  2  Aufruffehler, auch ein unbekanntes oder mehrdeutiges ITEM\n"
      "  3  der Planer l\xe4uft f\xfcr das Pr\xe4"
      "fix\n"
      "  4  keine Installation gefunden\n",
        "\n"
        "Exit codes:\n"
        "  0  done\n"
        "  1  something not done (an item not deleted, audit findings, a restore conflict,\n"
        "     a write error)\n"
        "  2  usage error, also an unknown or ambiguous ITEM\n"
        "  3  the planner is running for the prefix\n"
        "  4  no installation found\n" }
};
// Promises five fields a line. The "-" for an item without a preview keeps the fifth field filled,
// so a reader can split at the tabs without a special case. The two options shut each other out,
// which TxtCliExclusive reports.
const TTextTable TxtCliHelpList {
    { "Aufruf: zorvik-cli list [--furniture|--gadgets]\n"
      "\n"
      "Die Elemente, wie das Fenster sie listet, M\xf6"
      "bel zuerst: Art, Wertname,\n"
      "Blockname, Anzeigetext, Vorschaubild oder \"-\", durch Tabulatoren getrennt.\n"
      "\n"
      "Optionen:\n"
      "  --furniture  nur M\xf6"
      "bel\n"
      "  --gadgets    nur Gegenst\xe4nde\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli list --gadgets\n",
        "Usage: zorvik-cli list [--furniture|--gadgets]\n"
        "\n"
        "The items as the window lists them, furniture first: kind, value name, block\n"
        "name, display text, preview file or \"-\", separated by tabs.\n"
        "\n"
        "Options:\n"
        "  --furniture  furniture only\n"
        "  --gadgets    gadgets only\n"
        "\n"
        "Example:\n"
        "  zorvik-cli list --gadgets\n" }
};
// Takes exactly one ITEM, unlike plan and delete; TxtCliNeedsOneItem is the error for any other
// number. The other blocks that use a name are listed because they show which textures and
// surfaces the item shares.
const TTextTable TxtCliHelpShow {
    { "Aufruf: zorvik-cli show ITEM\n"
      "\n"
      "Die Bl\xf6"
      "cke des Elements (Uni-Datei, Zeilen), jeder Textur- und Surface-Name mit\n"
      "den anderen Bl\xf6"
      "cken, die ihn verwenden, und die gefundenen Vorschaubilder.\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli show Sessel01\n",
        "Usage: zorvik-cli show ITEM\n"
        "\n"
        "The item's blocks (script file, line range), each texture and surface name with\n"
        "the other blocks that use it, and the preview files found.\n"
        "\n"
        "Example:\n"
        "  zorvik-cli show Sessel01\n" }
};
// The order of the ITEMs is part of the promise, as it is for delete. \xc4 is the capital Ä, which
// the list of escapes at the top does not give.
const TTextTable TxtCliHelpPlan {
    { "Aufruf: zorvik-cli plan ITEM... [--diff]\n"
      "\n"
      "Was das L\xf6schen der Elemente in dieser Reihenfolge t\xe4te: ge\xe4nderte oder\n"
      "gel\xf6schte Uni-Dateien (Bl\xf6"
      "cke, Zeilen), jede Textur, jedes Vorschaubild und jede\n"
      "Surface-Datei, Namen ohne Datei, der Wert der Registrierung. \xc4ndert nichts.\n"
      "\n"
      "Optionen:\n"
      "  --diff  dazu ein Unified Diff jeder \xc4nderung einer Uni-Datei\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli plan Sessel01 Lampe:1 --diff\n",
        "Usage: zorvik-cli plan ITEM... [--diff]\n"
        "\n"
        "What deleting the items in that order would do: script files rewritten (blocks,\n"
        "lines) or deleted, each texture, preview and surface file, names that match no\n"
        "file, the registry value. Changes nothing.\n"
        "\n"
        "Options:\n"
        "  --diff  add a unified diff of each script change\n"
        "\n"
        "Example:\n"
        "  zorvik-cli plan Sessel01 Lampe:1 --diff\n" }
};
// The rules here have their counterparts further down and in the exit codes: TxtCliNotTerminal for
// a run with neither a terminal nor --yes, and code 3 for a planner that is running. A change of
// one of these rules has to reach those texts too.
const TTextTable TxtCliHelpDelete {
    { "Aufruf: zorvik-cli delete ITEM... [-y|--yes]\n"
      "\n"
      "L\xf6scht die Elemente der Reihe nach mit den Schritten des Fensters und zeigt\n"
      "jeden Schritt. Fragt einmal, wenn die Standardeingabe ein Terminal ist; ohne\n"
      "Terminal ist --yes n\xf6tig. Verweigert, solange der Planer l\xe4uft. Jede L\xf6schung\n"
      "l\xe4sst sich mit restore r\xfc"
      "ckg\xe4ngig machen.\n"
      "\n"
      "Optionen:\n"
      "  -y, --yes  ohne Frage l\xf6schen\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli delete -y Sessel01\n",
        "Usage: zorvik-cli delete ITEM... [-y|--yes]\n"
        "\n"
        "Deletes the items in order with the window's steps, printing each step. Asks\n"
        "once when standard input is a terminal; without a terminal --yes is required.\n"
        "Refuses while the planner runs. Every deletion can be undone with restore.\n"
        "\n"
        "Options:\n"
        "  -y, --yes  delete without asking\n"
        "\n"
        "Example:\n"
        "  zorvik-cli delete -y Sessel01\n" }
};
// The id comes first in each line because it is what restore takes as its ID argument. Newest
// first also means that the top entries are the ones a restore without arguments considers first.
const TTextTable TxtCliHelpHistory { { "Aufruf: zorvik-cli history\n"
                                       "\n"
                                       "Die Wiederherstellungspakete des Pr\xe4"
                                       "fixes, neueste zuerst: Kennung, Zeit, Art,\n"
                                       "Zustand, Anzeigetext.\n"
                                       "\n"
                                       "Beispiel:\n"
                                       "  zorvik-cli history\n",
    "Usage: zorvik-cli history\n"
    "\n"
    "The restore bundles of the prefix, newest first: id, time, kind, state, display\n"
    "text.\n"
    "\n"
    "Example:\n"
    "  zorvik-cli history\n" } };
// Without an ID there are two cases in a fixed order: a restore that was cut off is completed
// first, and only when there is none does the newest restorable deletion come back. Several IDs
// count as one run, so a conflict in one of them holds back the others as well;
// TxtCliNothingRestored then gives the number of conflicts.
const TTextTable TxtCliHelpRestore {
    { "Aufruf: zorvik-cli restore [ID...]\n"
      "\n"
      "Stellt eine unterbrochene Wiederherstellung fertig, sonst die neueste L\xf6schung,\n"
      "bei der das geht, oder die genannten (IDs aus history) in einem Lauf: alles oder\n"
      "nichts; Konflikte werden aufgef\xfchrt.\n"
      "\n"
      "Beispiele:\n"
      "  zorvik-cli restore\n"
      "  zorvik-cli restore ID ID\n",
        "Usage: zorvik-cli restore [ID...]\n"
        "\n"
        "Completes a restore that was cut off, else puts back the newest deletion that can\n"
        "be, or the ones named (IDs from history) in one run: all or nothing, conflicts\n"
        "listed.\n"
        "\n"
        "Examples:\n"
        "  zorvik-cli restore\n"
        "  zorvik-cli restore ID ID\n" }
};
const TTextTable TxtCliHelpAudit {
    { "Aufruf: zorvik-cli audit\n"
      "\n"
      "Eintr\xe4ge der Registrierung ohne Block, Bl\xf6"
      "cke ohne Eintrag, Namen ohne Datei und\n"
      "Dateien in JPG\\, BMP\\ und Srf\\, die nichts nennt (nur gemeldet, nie gel\xf6scht).\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli audit\n",
        "Usage: zorvik-cli audit\n"
        "\n"
        "Registry entries without a block, blocks without an entry, names no file\n"
        "provides, and files in JPG\\, BMP\\ and Srf\\ that nothing names (reported, never\n"
        "deleted).\n"
        "\n"
        "Example:\n"
        "  zorvik-cli audit\n" }
};
// The five words in brackets are the same in the German and the English text: they are output for
// programs to read and are not translated. A new state has to be added to both lists.
const TTextTable TxtCliHelpPrefixes {
    { "Aufruf: zorvik-cli prefixes\n"
      "\n"
      "Jedes Wine-Pr\xe4"
      "fix, das dort gefunden wird, wo Wine und seine Verwaltungsprogramme\n"
      "sie ablegen: Verwalter, Name, Ordner und ob es den Planer enth\xe4lt (planner,\n"
      "no-planner, hive-unreadable, hive-broken, hive-too-large).\n"
      "\n"
      "Beispiel:\n"
      "  zorvik-cli prefixes\n",
        "Usage: zorvik-cli prefixes\n"
        "\n"
        "Every Wine prefix found where Wine and its managers keep them: manager, name,\n"
        "folder, and whether it holds the planner (planner, no-planner, hive-unreadable,\n"
        "hive-broken, hive-too-large).\n"
        "\n"
        "Example:\n"
        "  zorvik-cli prefixes\n" }
};
// Without a command this is the general help; "help plan" gives the same text as "plan --help", as
// TxtCliHelp says.
const TTextTable TxtCliHelpHelp { { "Aufruf: zorvik-cli help [BEFEHL]\n"
                                    "\n"
                                    "Die Hilfe des Programms oder eines Befehls.\n"
                                    "\n"
                                    "Beispiel:\n"
                                    "  zorvik-cli help plan\n",
    "Usage: zorvik-cli help [COMMAND]\n"
    "\n"
    "The help of the program or of a command.\n"
    "\n"
    "Example:\n"
    "  zorvik-cli help plan\n" } };
const TTextTable TxtCliNoCommand { { "kein Befehl angegeben; siehe zorvik-cli --help",
    "no command given; see zorvik-cli --help" } };
// The quotes around "%s" belong to the message, so an empty or blank argument can still be seen in
// it.
const TTextTable TxtCliUnknownCommand { { "unbekannter Befehl \"%s\"; siehe zorvik-cli --help",
    "unknown command \"%s\"; see zorvik-cli --help" } };
// Takes the option first, then the command. Fill goes by position alone, so the German and the
// English text must name their parts in the same order.
const TTextTable TxtCliUnknownOption { { "unbekannte Option \"%s\"; siehe zorvik-cli %s --help",
    "unknown option \"%s\"; see zorvik-cli %s --help" } };
// For an option that belongs to no command: there is no command name to put into the hint, so this
// one has a single "%s" and points to the general help.
const TTextTable TxtCliUnknownGlobalOption { { "unbekannte Option \"%s\"; siehe zorvik-cli --help",
    "unknown option \"%s\"; see zorvik-cli --help" } };
const TTextTable TxtCliNeedsValue { { "%s braucht einen Wert", "%s needs a value" } };
// Needs three parts, the command given twice, since Fill cannot use a part again: { "history",
// "x", "history" } gives: history does not take "x"; see zorvik-cli history --help.
const TTextTable TxtCliExtraArgument { { "%s nimmt \"%s\" nicht an; siehe zorvik-cli %s --help",
    "%s does not take \"%s\"; see zorvik-cli %s --help" } };
const TTextTable TxtCliNeedsItem { { "%s braucht mindestens ein ITEM", "%s needs at least one ITEM" } };
// The command's name is written out here, as show is the one command limited to a single ITEM;
// TxtCliNeedsItem serves the commands that take several.
const TTextTable TxtCliNeedsOneItem { { "show braucht genau ein ITEM", "show takes exactly one ITEM" } };
const TTextTable TxtCliExclusive { { "--furniture und --gadgets schlie\xdf"
                                     "en einander aus",
    "--furniture and --gadgets exclude each other" } };
// A frame for another message: "%s" takes the reason the command line was turned down.
const TTextTable TxtCliUsageError { { "ung\xfcltiger Aufruf: %s", "invalid command line: %s" } };
// Says outright that nothing was deleted, so that the user of a script or a pipe knows the state
// of the installation without looking.
const TTextTable TxtCliNotTerminal {
    { "die Standardeingabe ist kein Terminal: nichts gel\xf6scht; mit --yes wird ohne Frage gel\xf6scht",
        "standard input is not a terminal: nothing deleted; add --yes to delete without a question" }
};
const TTextTable TxtCliUnknownItem { { "unbekanntes Element \"%s\"", "unknown item \"%s\"" } };
const TTextTable TxtCliAmbiguousItem { { "mehrdeutiges Element \"%s\"", "ambiguous item \"%s\"" } };
const TTextTable TxtCliSeeList { { "`zorvik-cli list` zeigt jedes Element",
    "`zorvik-cli list` shows every item" } };
// Ends in a colon because the near names follow it; TxtCliItNames does the same for the items an
// ambiguous ITEM matches.
const TTextTable TxtCliDidYouMean { { "meinten Sie:", "did you mean:" } };
const TTextTable TxtCliItNames { { "es nennt:", "it names:" } };
// The id may well exist for another prefix, hence "for this prefix": history lists the bundles of
// one prefix only.
const TTextTable TxtCliNoBundle { { "kein Wiederherstellungspaket \"%s\" f\xfcr dieses Pr\xe4"
                                    "fix; `zorvik-cli history` listet sie",
    "no restore bundle \"%s\" for this prefix; `zorvik-cli history` lists them" } };
const TTextTable TxtCliNothingToRestore { { "keine L\xf6schung dieses Pr\xe4"
                                            "fixes mehr wiederherzustellen",
    "no deletion of this prefix left to restore" } };
// The state word stands inside the sentence, after "ist schon" in German and between "was" and
// "already" in English, so it has to be a participle in the language in use.
const TTextTable TxtCliBundleDone { { "Paket %s ist schon %s", "bundle %s was %s already" } };
// Fill takes text, so the number has to be turned into a string first. The "(s)" and "(e)" let one
// text serve for 1 and for many.
const TTextTable TxtCliNothingRestored { { "nichts wiederhergestellt: %s Konflikt(e)",
    "nothing restored: %s conflict(s)" } };
// Ends in the command to run, so "%s" takes the whole command line and nothing may follow it that
// could be copied along with it.
const TTextTable TxtCliRestoreTogether {
    { "andere Pakete halten Dateien, die das Element braucht; alle zusammen: %s",
        "other bundles hold files the item needs; all together: %s" }
};
const TTextTable TxtCliNoPrefix { { "kein Wine-Pr\xe4"
                                    "fix gefunden",
    "no Wine prefix found" } };
// Names the way out, --prefix, because the automatic choice works only when a single prefix holds
// the planner.
const TTextTable TxtCliSeveralPrefixes { { "mehrere Wine-Pr\xe4"
                                           "fixe enthalten den Planer; eines mit --prefix DIR nennen",
    "several Wine prefixes hold the planner; name one with --prefix DIR" } };
const TTextTable TxtCliNoneWindows { { "keine", "none" } };
const TTextTable TxtCliNotPutBack { { "nicht zur\xfc"
                                      "ckgestellt: %s",
    "not put back: %s" } };
const TTextTable TxtCliWriteError { { "Schreibfehler: %s", "write error: %s" } };
// Takes the module's path, then the loader's reason. The German text is two literals that the
// compiler joins, so the space after "Neuinstallation" must stay.
const TTextTable TxtCliModuleUnloadable {
    { "das Modul %s l\xe4sst sich nicht laden (%s); eine Neuinstallation "
      "von zorvik stellt es wieder her",
        "the module %s cannot be loaded (%s); reinstalling zorvik puts it back" }
};
// Unlike TxtCliModuleUnloadable this has no reason to show, so it takes the path alone.
const TTextTable TxtCliModuleForeign { { "das Modul %s geh\xf6rt zu einem anderen Build von zorvik; eine "
                                         "Neuinstallation von zorvik behebt das",
    "the module %s belongs to another build of zorvik; reinstalling zorvik mends it" } };

// Goes through the pattern once from left to right, copying the text before each "%s" and then the
// next part. Too few parts leave the remaining "%s" in the text, and parts left over are ignored;
// neither is reported. Only the two characters "%s" count: "%d" and "%%" are copied as they are.
// An empty pattern gives an empty text.
std::string Fill(const TTextTable& table, std::initializer_list<std::string_view> parts)
{
    const std::string pattern = Txt(table);
    std::string text;
    auto part = parts.begin();
    std::size_t at = 0;
    while (at < pattern.size()) {
        // Example: TxtCliUnknownOption in English with { "--x", "list" }. The first "%s" is found
        // at 16, so 16 characters and --x are copied and the search goes on at 18. The second is
        // found at 36 and gives way to list. From 38 on there is no mark, and " --help" is copied
        // as the rest.
        const std::size_t mark = pattern.find("%s", at);
        // Testing for the end of parts here keeps the *part++ below from reading past the list.
        if (mark == std::string::npos || part == parts.end()) {
            text.append(pattern, at, std::string::npos);
            break;
        }
        text.append(pattern, at, mark - at);
        text += *part++;
        // Steps over the two characters of "%s" in the pattern. The search never looks at text, so
        // a "%s" inside a part, say in a file name, is kept and uses up no further part. A pattern
        // that ends in "%s" leaves at equal to its size, which ends the loop.
        at = mark + 2;
    }
    return text;
}

} // namespace Texts
