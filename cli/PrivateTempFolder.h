// The private folder, under the temporary folder, that holds one file's
// copy while it is repaired: only this user can enter it, no other run
// uses its name, and it goes, with whatever is left of the copy, when the
// object goes out of scope or a signal ends the tool.
#pragma once

#include "Strings.h"

class CPrivateTempFolder {
public:
    // Removes what is left of the copy and the folder, and disarms the
    // signal guard.
    ~CPrivateTempFolder();
    // Makes the folder, the copy's path in it named name, and arms the
    // signal guard with both. FALSE with strWhy naming the temporary folder
    // and where it came from.
    BOOL Create(const CString& name, CString& strWhy);
    // The copy's path inside the folder.
    const CString& CopyPath() const { return m_strPath; }

private:
    CString m_strFolder;
    CString m_strPath;
};
