// CMultiFileDialog: the open dialog of Add File. It lets the user pick any
// number of files: an Explorer-style multiple selection returns the folder
// and every name in the standard 260-character buffer, and a selection too
// long for it ends the dialog as if cancelled (FNERR_BUFFERTOOSMALL, or on
// some systems a cut buffer). So the class keeps its own copies of the
// dialog's names text and folder text whenever they would not fit, taken
// at every change of the selection, and reads the picked files from them.
#pragma once

#include "Dialogs.h"

#include <cstddef>

class CMultiFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CMultiFileDialog)
public:
    explicit CMultiFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                              LPCTSTR lpszFileName = nullptr,
                              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                              LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CMultiFileDialog();

    // IDOK also when only our copies hold the whole (long) selection.
    virtual INT_PTR DoModal() override;

    // The first picked path's position, null if none. These take the place
    // of the base ones: a long selection is read from our copies.
    POSITION GetStartPosition();
    // The full path at pos (folder, backslash, name); pos moves to the next
    // one, or to null after the last.
    CString GetNextPathName(POSITION& pos) const;

protected:
    // CDN_SELCHANGE: copies the names and folder texts when they are long.
    virtual void OnFileNameChange() override;

    BOOL m_bParsed = FALSE;         // m_pszNames has been split into names
    char* m_pszFolder = nullptr;    // folder text of a long selection, owned
    char* m_pszNames = nullptr;     // its names text, later the split names, owned
    size_t m_nNamesSize = 0;        // bytes of m_pszNames, for the split and the walk

    DECLARE_MESSAGE_MAP()

private:
    void FreeBuffers();
};
