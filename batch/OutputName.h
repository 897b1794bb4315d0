// The name a repaired file is saved under.
#pragma once

#include "Strings.h"

// The file name up to (not including) its last ".", then the suffix, then
// ".doc". A name without any "." gives the suffix and ".doc" alone. The
// last "." is looked for over whole characters of the active code page, so
// a trail byte of a double-byte character is never taken for it.
CString MakeOutputName(const CString& name, const CString& suffix);

// salvadoc-repair's name, which keeps the kind of file it repairs: the
// file name up to its last ".", then the suffix, then the name's own
// extension from that "." on ("budget.xls" gives "budget_repaired.xls",
// which the desktop opens in the right program). A name without any "."
// is kept whole before the suffix and ".doc" ("README" gives
// "README_repaired.doc"); one ending in its "." is named as MakeOutputName
// names it.
CString MakeOutputNameKeepingExtension(const CString& name, const CString& suffix);
