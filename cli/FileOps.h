// The few file-system operations salvadoc-repair needs beyond CFile:
// a private temporary folder, existence tests, and moving a file without
// clobbering what is there. POSIX (FileOpsPosix.cpp) and Win32
// (FileOpsWin32.cpp) backends.
#pragma once

#include "Strings.h"

class CFile;

// The block of a copy the tool makes through its own buffer: large, so
// that a file is copied in few reads and writes.
const unsigned COPY_BLOCK_SIZE = 1u << 20;

// The platform's text for an error number (errno, or GetLastError()).
CString OsErrorText(LONG lOsError);

// dir and name joined with the platform's separator; name alone when dir is empty.
CString JoinPath(const CString& dir, const CString& name);

// The user's temporary folder: TMPDIR, else /tmp (GetTempPath on Windows).
CString TempFolderRoot();

// Creates a new folder inside root that only this user can enter, with a
// name no other call has used. FALSE with the error number in lOsError.
BOOL MakePrivateFolder(const CString& root, CString& folder, LONG& lOsError);

// Removes a file or an empty folder; a missing one is no error.
void RemoveFileQuietly(const CString& path);
void RemoveFolderQuietly(const CString& path);

// True when something (a file, a folder, even a dangling link) has this name.
BOOL PathExists(const CString& path);

// True when both names lead to the same file.
BOOL IsSameFile(const CString& a, const CString& b);

// Moves from to to. Without bReplace an existing to is never touched and
// the move fails with the platform's "file exists" error; with bReplace
// it is replaced in one step. Works across file systems (by copying beside
// to, then renaming, then deleting from): to appears only when complete.
// FALSE with the error number in lOsError.
BOOL MoveFileTo(const CString& from, const CString& to, BOOL bReplace, LONG& lOsError);

// Copies the whole of the open source, from its start, into a new file
// (never an existing one): with the system's own file copy where it has
// one, else COPY_BLOCK_SIZE a read and a write. The source is read this
// once. A failed copy leaves no file. FALSE with the error number in
// lOsError.
BOOL CopyOpenFile(CFile& source, const CString& to, LONG& lOsError);

// True when lOsError is the "file exists" error of MoveFileTo.
BOOL IsExistsError(LONG lOsError);

// Removes the given temporary folder (and the one file inside it) should
// the process be interrupted by a signal; empty paths disarm it. POSIX
// only; a no-op on Windows.
void GuardTempFolder(const CString& folder, const CString& file);

// The same for a file being written beside an output (the move across
// file systems); an empty path disarms it.
void GuardPartFile(const CString& path);
