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

// what, then the platform's text for lOsError in brackets, when there is
// one ("cannot copy (No space left on device)"); what alone for 0 or less.
inline CString Because(const CString& what, LONG lOsError)
{
    return lOsError <= 0 ? what : what + " (" + OsErrorText(lOsError) + ")";
}

// dir and name joined with the platform's separator; name alone when dir is empty.
CString JoinPath(const CString& dir, const CString& name);

// The user's temporary folder: TMPDIR, else /tmp (GetTempPath on Windows).
// pstrOrigin, when given, receives where it came from, for messages
// ("TMPDIR", "the default").
CString TempFolderRoot(CString* pstrOrigin = nullptr);

// Whether new files can be made in folder: it exists, is a folder, and
// (on POSIX) this user may write into it. FALSE with the error number in
// lOsError.
BOOL CanWriteInto(const CString& folder, LONG& lOsError);

// Creates a new folder inside root that only this user can enter, with a
// name no other call has used. FALSE with the error number in lOsError.
BOOL MakePrivateFolder(const CString& root, CString& folder, LONG& lOsError);

// Removes a file or an empty folder; a missing one is no error.
void RemoveFileQuietly(const CString& path);
void RemoveFolderQuietly(const CString& path);

// True when something (a file, a folder, even a dangling link) has this name.
BOOL PathExists(const CString& path);

// True when the name itself is a folder (not a link to one).
BOOL IsFolder(const CString& path);

// Which file a name leads to: device and inode on POSIX, volume serial and
// file index on Windows. Two names lead to the same file exactly when
// their identities are equal.
struct CFileId {
    ULONGLONG nDevice = 0;
    ULONGLONG nIndex = 0;
    bool operator<(const CFileId& other) const
    {
        return nDevice != other.nDevice ? nDevice < other.nDevice : nIndex < other.nIndex;
    }
    bool operator==(const CFileId& other) const { return nDevice == other.nDevice && nIndex == other.nIndex; }
};

// The identity of the file path leads to, links followed; FALSE when
// there is none.
BOOL GetFileId(const CString& path, CFileId& id);
// The identity of an open file.
BOOL GetOpenFileId(CFile& file, CFileId& id);

// Why an input could not be opened.
struct CInputRefusal {
    enum Kind {
        OsError,        // the system refused it: lOsError says why
        InUse,          // another program holds it locked
        NotRegular      // a folder, device, pipe or socket: pszWhat says which
    } kind = OsError;
    LONG lOsError = 0;
    const char* pszWhat = "";   // "a directory", "a FIFO", ...
};

// Opens path for reading, other readers allowed and writers kept out, and
// only when it is a regular file: a device or a pipe is refused before it
// is opened, and the open itself never waits (a FIFO without a writer
// would hold the run for ever, /dev/zero never ends). FALSE with the
// reason in why.
BOOL OpenInputFile(const CString& path, CFile& file, CInputRefusal& why);

// Moves the open file, named from, to to, and closes it: what arrives is
// the file the handle holds (the one the repair wrote and the verdict
// read), whatever from names by then, as it is linked or copied through
// the handle and never taken by its name. Without bReplace an existing to
// is never touched and the move fails with the platform's "file exists"
// error; with bReplace it is replaced in one step. Works across file
// systems (by copying beside to, then renaming): to appears only when
// complete. From is removed once to is in place. FALSE with the error
// number in lOsError.
BOOL MoveOpenFileTo(CFile& file, const CString& from, const CString& to, BOOL bReplace, LONG& lOsError);

// Copies the whole of the open source, from its start, into a new file
// (never an existing one): with the system's own file copy where it has
// one, else COPY_BLOCK_SIZE a read and a write. The source is read this
// once. A failed copy leaves no file. FALSE with the error number in
// lOsError.
BOOL CopyOpenFile(CFile& source, const CString& to, LONG& lOsError);

// True when lOsError is the "file exists" error of MoveOpenFileTo.
BOOL IsExistsError(LONG lOsError);

// Why an output is not written when it exists and --force is not given.
inline CString OutputExists(const CString& strOut)
{
    return "output exists (" + strOut + "; --force replaces it)";
}

// Why a finished file could not be moved to strOut.
inline CString WhyNotSaved(const CString& strOut, LONG lOsError)
{
    return IsExistsError(lOsError) ? OutputExists(strOut) : Because("cannot save to " + strOut, lOsError);
}
