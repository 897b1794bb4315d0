// Naming the compound-file header fields that differ between two copies
// of the 512-byte header, for salvadoc-repair --explain.
#pragma once

#include "Strings.h"

// One line per changed field, in header order, such as
//   "First Directory Sector Location: ENDOFCHAIN -> 20"
// Field names are those of the compound-file format ([MS-CFB] 2.2); the
// DIFAT entries are named "DIFAT[0]" to "DIFAT[108]", a run of them changed
// alike as one line, "DIFAT[1] to DIFAT[108]: 0 -> FREESECT".
void ExplainHeaderChanges(const unsigned char* pBefore, const unsigned char* pAfter, CStringList& lines);
