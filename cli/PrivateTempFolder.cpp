/*
 * Makes a private folder under the temporary root and the copy's path inside it, and arms the
 * signal guard with both; the destructor disarms the guard, then removes the copy and then its
 * folder.
 */
#include "PrivateTempFolder.h"

#include "FileOps.h"
#include "SignalGuard.h"

CPrivateTempFolder::~CPrivateTempFolder()
{
    GuardTempFolder(CString(), CString());
    RemoveFileQuietly(m_strPath);
    RemoveFolderQuietly(m_strFolder);
}

BOOL CPrivateTempFolder::Create(const CString& name, CString& strWhy)
{
    CString strOrigin;
    const CString strRoot = TempFolderRoot(&strOrigin);
    LONG lOsError = 0;
    if (!MakePrivateFolder(strRoot, m_strFolder, lOsError)) {
        strWhy = Because("cannot make a temporary folder in " + strRoot + ", from " + strOrigin, lOsError);
        return FALSE;
    }
    m_strPath = JoinPath(m_strFolder, name);
    // The guard is armed only after the folder exists; a failed Create leaves both paths as they
    // were and the guard untouched.
    GuardTempFolder(m_strFolder, m_strPath);
    return TRUE;
}
