// Where the repair job puts the copy of each file, and how the program
// removes those copies again.
//
// Every copy gets a numbered folder of its own under the program's folder
// in the user's temporary folder, <temp>Salvadoc\<n>\<file name>, so two
// queued files of the same name from different folders keep apart, and so
// do the copies of an earlier run (waiting to be saved) or of another
// running instance. A number is taken only when this job itself creates its
// folder; an existing folder is never used, the next number is tried.
//
// The folders this run creates are remembered, and only they are ever
// removed: the copies of another instance, or of an earlier run, stay.
#pragma once

#include "Strings.h"

enum TempCopyResult {
    TEMP_COPY_OK,
    TEMP_COPY_TOO_LONG,    // the temporary folder or the joined path is too long
    TEMP_COPY_NO_FOLDER    // the folder for the copy could not be created
};

class CTempCopyFolder {
public:
    // Fetches the user's temporary folder once (GetTempPathA, 256 characters).
    CTempCopyFolder();

    // Creates a fresh folder for one copy and gives the path the copy named
    // strFileName takes in it.
    TempCopyResult MakeCopyPath(const CString& strFileName, CString& strCopyPath);

    // A copy that is no longer needed, or already moved or deleted: removes
    // it if it is still there, and its folder, when this run made them.
    // Any other path (a source, the failure marker) is left alone.
    static void Release(const CString& strCopyPath);
    // Every copy this run made, with its folder, and the program's own
    // folder under the temporary folder when this run made it and it is
    // empty then: when a new repair batch replaces the old copies, and
    // when the program closes.
    static void ReleaseAll();

private:
    CString m_strBase;   // <temp>Salvadoc\; empty when the temporary folder is unusable
    TempCopyResult m_baseError = TEMP_COPY_OK;   // why it is unusable
    int m_nNext = 1;     // the number tried first for the next copy
};
