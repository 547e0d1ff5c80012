// SPDX-License-Identifier: MIT
#pragma once

// The Wine text hive format ("WINE REGISTRY Version 2", the file user.reg): finding keys
// and their values, and editing a value's lines in place. Standard C++ only.
//
// The units, each readable on its own:
//   hivechars.h, hivetext.h, hivecase.h   characters, quoted text, names compared ignoring case
//   hivelines.h                            lines and section lines
//   valuelines.h, keyvalues.h              value lines, and the values of a key
//   sectionskip.h                          the fast key lookup: past other keys' sections
//   hivewindow.h, findkey.h                the lookup over a file, whole or piece by piece
//   hiveedit.h                             editing

#include "findkey.h"
#include "hivecase.h"
#include "hiveedit.h"
#include "hivelines.h"
#include "hivetext.h"
#include "keyvalues.h"
