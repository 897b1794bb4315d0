// A document's text when the file is beyond rebuilding and no directory
// entry names its document stream: the stream is looked for by its file
// information block at the start of a sector (or of a mini sector, for a
// small document in the mini stream), and taken to run on through the
// sectors that follow, as writers allocate a stream in one run.
#pragma once

#include "ByteSource.h"
#include "WordText.h"

// Scans every sector of source once (after nStart, where the compound
// file's signature is) and keeps the text of the document stream found
// that gives the most characters. False when no sector starts one, or
// none gives a text. Reads source only; raises CFileException as it does.
bool TextFromSectors(CByteSource& source, uint64_t nStart, CWordText& text);
