// The names text of a long selection in the multiple-selection open
// dialog: the picked names, each in double quotes, separated by blanks
// ("a.doc" "b.doc"), split in place into a list of names, each ended by a
// zero byte, with one more zero byte after the last (a.doc\0b.doc\0\0).
// Portable: no Win32, so the native build tests it too.
#pragma once

#include <cstddef>

// Splits the text in pszNames (nBufferSize bytes) in place. Returns true
// when the list holds at least one name. Reads and writes only inside the
// buffer, whatever it holds.
bool SplitNamesText(char* pszNames, size_t nBufferSize);

// One step of the walk over a split list: returns the length of the name
// that starts at nOffset and moves nOffset to the next name, or to
// nBufferSize when no name follows (the final zero byte, or the buffer's
// end). A name that runs to the buffer's end without its zero byte ends at
// the buffer's end.
size_t NextSplitName(const char* pszNames, size_t nBufferSize, size_t& nOffset);
