// SPDX-License-Identifier: MIT
#pragma once

// zorvik-cli's texts: its help, its messages and its errors, German and English as
// the window's tables (texts.h). "%s" stands for what Fill puts in.

#include "texts.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace Texts {

// zorvik-cli --help: the program, its commands and its global options.
extern const TTextTable TxtCliHelp;
// Added to the help on Windows, where the registry is the current user's.
extern const TTextTable TxtCliHelpWindows;
// The exit codes, at the end of every help.
extern const TTextTable TxtCliExitCodes;
// The help of each command: what it does, its options and an example.
extern const TTextTable TxtCliHelpList;
extern const TTextTable TxtCliHelpShow;
extern const TTextTable TxtCliHelpPlan;
extern const TTextTable TxtCliHelpDelete;
extern const TTextTable TxtCliHelpHistory;
extern const TTextTable TxtCliHelpRestore;
extern const TTextTable TxtCliHelpAudit;
extern const TTextTable TxtCliHelpPrefixes;
extern const TTextTable TxtCliHelpHelp;
// Usage errors ("%s": the command, option or argument named).
extern const TTextTable TxtCliNoCommand;
extern const TTextTable TxtCliUnknownCommand;
extern const TTextTable TxtCliUnknownOption;
extern const TTextTable TxtCliUnknownGlobalOption;
extern const TTextTable TxtCliNeedsValue;
extern const TTextTable TxtCliExtraArgument;
extern const TTextTable TxtCliNeedsItem;
extern const TTextTable TxtCliNeedsOneItem;
extern const TTextTable TxtCliExclusive;
extern const TTextTable TxtCliUsageError;
// delete without a terminal and without --yes.
extern const TTextTable TxtCliNotTerminal;
// An ITEM that names no item, or several; then the near names or the items it names.
extern const TTextTable TxtCliUnknownItem;
extern const TTextTable TxtCliAmbiguousItem;
extern const TTextTable TxtCliSeeList;
extern const TTextTable TxtCliDidYouMean;
extern const TTextTable TxtCliItNames;
// restore and history.
extern const TTextTable TxtCliNoBundle;
extern const TTextTable TxtCliNothingToRestore;
// "%s": the bundle's id, then its state word.
extern const TTextTable TxtCliBundleDone;
// "%s": the number of conflicts.
extern const TTextTable TxtCliNothingRestored;
// The command that restores the bundles together with those holding files they need (%s).
extern const TTextTable TxtCliRestoreTogether;
// prefixes and the choice of the prefix.
extern const TTextTable TxtCliNoPrefix;
extern const TTextTable TxtCliSeveralPrefixes;
extern const TTextTable TxtCliNoneWindows;
// delete: a change an error left in place ("%s": the file).
extern const TTextTable TxtCliNotPutBack;
// Standard output or error could not be written ("%s": the reason).
extern const TTextTable TxtCliWriteError;
// One of zorvik-cli's modules ("%s": its path; then the loader's reason) cannot be used.
extern const TTextTable TxtCliModuleUnloadable;
extern const TTextTable TxtCliModuleForeign;

// The table's text in the current language with each "%s" replaced, in order, by the next of
// parts (CP1252); a "%s" beyond them stays as it is.
std::string Fill(const TTextTable& table, std::initializer_list<std::string_view> parts);

} // namespace Texts
