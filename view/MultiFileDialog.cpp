#include "MultiFileDialog.h"

#include "NamesText.h"

#include <cderr.h>
#include <cstring>
#include <new>

namespace {

// The standard file-name buffer of the dialog.
const LRESULT kStandardBufferSize = _MAX_PATH;

// Sizes the dialog reports beyond this are not believed (no selection
// needs 16 MB of text); the selection is then read the standard way.
const LRESULT kLargestText = 16 * 1024 * 1024;

// A zeroed buffer of nSize + 1 bytes, so a text the dialog leaves without
// its zero byte (a cut multi-byte text) still ends inside the buffer.
char* AllocText(LRESULT nSize)
{
    char* p = new (std::nothrow) char[(size_t)nSize + 1];
    if (p != nullptr)
        memset(p, 0, (size_t)nSize + 1);
    return p;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMultiFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CMultiFileDialog, CFileDialog)
END_MESSAGE_MAP()

CMultiFileDialog::CMultiFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                                   DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd)
{
}

CMultiFileDialog::~CMultiFileDialog()
{
    FreeBuffers();
}

void CMultiFileDialog::FreeBuffers()
{
    delete[] m_pszNames;
    delete[] m_pszFolder;
    m_pszNames = nullptr;
    m_pszFolder = nullptr;
    m_nNamesSize = 0;
}

void CMultiFileDialog::OnFileNameChange()
{
    const HWND hDlg = GetDialogHwnd();
    // Each answer counts the terminating zero. The 1-byte buffer only
    // takes what the dialog writes while it tells the size.
    char szProbe[1] = {0};
    LRESULT nNames = ::SendMessageA(hDlg, CDM_GETSPEC, sizeof szProbe, (LPARAM)szProbe);
    LRESULT nFolder = ::SendMessageA(hDlg, CDM_GETFOLDERPATH, sizeof szProbe, (LPARAM)szProbe);
    // A failed query answers 0 or a negative number: nothing to keep.
    if (nNames < 0)
        nNames = 0;
    if (nFolder < 0)
        nFolder = 0;

    if (nNames + nFolder > kStandardBufferSize) {
        m_bParsed = FALSE;
        FreeBuffers();
        if (nNames <= kLargestText && nFolder <= kLargestText) {
            m_pszNames = AllocText(nNames);
            m_pszFolder = AllocText(nFolder);
        }
        if (m_pszNames == nullptr || m_pszFolder == nullptr) {
            // Both or neither: the standard buffer then stands alone.
            FreeBuffers();
        } else {
            // The dialog is told the size we allocated less the spare zero,
            // so whatever it writes stays inside the buffers.
            m_nNamesSize = (size_t)nNames + 1;
            ::SendMessageA(hDlg, CDM_GETSPEC, (WPARAM)nNames, (LPARAM)m_pszNames);
            ::SendMessageA(hDlg, CDM_GETFOLDERPATH, (WPARAM)nFolder, (LPARAM)m_pszFolder);
            m_pszNames[nNames] = '\0';
            m_pszFolder[nFolder] = '\0';
        }
    } else if (m_pszNames != nullptr) {
        FreeBuffers();
    }

    CFileDialog::OnFileNameChange();
}

INT_PTR CMultiFileDialog::DoModal()
{
    if (m_pszNames != nullptr)
        FreeBuffers();
    m_bParsed = FALSE;

    const INT_PTR nResult = CFileDialog::DoModal();
    if (nResult == IDCANCEL && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL && m_pszNames != nullptr)
        return IDOK;
    return nResult;
}

POSITION CMultiFileDialog::GetStartPosition()
{
    if (m_pszNames == nullptr)
        return CFileDialog::GetStartPosition();
    if (!m_bParsed) {
        SplitNamesText(m_pszNames, m_nNamesSize);
        m_bParsed = TRUE;
    }
    // A text that held no usable name leaves an empty list: nothing picked.
    return m_pszNames[0] != '\0' ? (POSITION)m_pszNames : nullptr;
}

CString CMultiFileDialog::GetNextPathName(POSITION& pos) const
{
    if (m_pszNames == nullptr)
        return CFileDialog::GetNextPathName(pos);

    const char* pName = (const char*)pos;
    if (pName < m_pszNames || pName >= m_pszNames + m_nNamesSize) {
        // Not a position of this list: end the walk.
        pos = nullptr;
        return CString();
    }
    size_t nOffset = (size_t)(pName - m_pszNames);
    const size_t nLength = NextSplitName(m_pszNames, m_nNamesSize, nOffset);
    pos = nOffset < m_nNamesSize ? (POSITION)(m_pszNames + nOffset) : nullptr;

    CString strPath(m_pszFolder);
    strPath += '\\';
    strPath += CString(pName, (int)nLength);
    return strPath;
}
