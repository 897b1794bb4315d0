// The repair job's judgement of a copy the classic repair has been made
// on, and its second try at one that does not open: the copy made what
// salvadoc-repair makes of the same file by default, so that a user gets
// the same document from the window and from the tool.
#pragma once

class CFile;

// What the job reports of copy, open for reading and writing, on which
// pfnRepair (the classic repair) has been made: PROGRESS_OK when the strict
// reader opens it, and nothing else is done. Otherwise the copy is given
// the bytes of pszSource again and repaired by RecoverDocument, and the
// code says what that gave: PROGRESS_OK, PROGRESS_PARTLY_REPAIRED or
// PROGRESS_NOT_READABLE. Where the source can no longer be read, or the
// tool would write nothing, the classic repair's copy is kept, reported
// PROGRESS_NOT_READABLE.
// Raises CFileException when a read or write of the copy or the source
// fails (the copy is then half made), std::bad_alloc when memory fails.
int RecoverUnreadableCopy(CFile& copy, const char* pszSource, void (*pfnRepair)(CFile& copy));
