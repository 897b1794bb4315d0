// A document's text from whatever is left of it: the streams of a compound
// file that opens (a sound, repaired or salvaged file), else the sectors of
// the damaged file itself.
#pragma once

#include "ByteSource.h"
#include "WordText.h"

// The text of the document in file, a compound file that opens: its
// WordDocument stream, with the table stream its block names when that is
// there. False when the file does not open or has no document stream.
bool TextOfCompoundFile(CByteSource& file, CWordText& text);

// The text from pOutput (the repaired or salvaged file; null when none was
// made) when it gives one, else from the sectors of input. Raises
// CFileException as the sources do.
bool FindDocumentText(CByteSource* pOutput, CByteSource& input, CWordText& text);
