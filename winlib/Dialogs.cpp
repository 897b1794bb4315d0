// CDialog, dialog data exchange and CFileDialog.
#include "Dialogs.h"
#include "App.h"
#include "WinLibState.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------
// Dialog data exchange

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // Null when the dialog has no control nIDC; DDX_Text and DDX_Check then return without
    // exchanging anything.
    return ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!hCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The length is only an upper bound, so the string is built from the count GetWindowTextA
        // actually copied; the extra byte holds its terminating NUL.
        int nLen = ::GetWindowTextLengthA(hCtrl);
        std::string buffer((size_t)nLen + 1, '\0');
        nLen = ::GetWindowTextA(hCtrl, &buffer[0], nLen + 1);
        value = CString(buffer.data(), nLen);
    } else {
        // Setting the same text again would only flicker.
        CString strOld;
        CWnd::FromHandle(hCtrl)->GetWindowText(strOld);
        if (strOld != value)
            ::SetWindowTextA(hCtrl, value);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (!hCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        // BM_GETCHECK yields 0, 1 or 2 (indeterminate), so value needs no range check in this
        // direction.
        value = (int)::SendMessageA(hCtrl, BM_GETCHECK, 0, 0);
    } else {
        // Example: value 5 is reset to 0, written back to the member and shown unticked.
        if (value < 0 || value > 2)
            value = 0;      // not a check state: shown unticked
        ::SendMessageA(hCtrl, BM_SETCHECK, (WPARAM)value, 0);
    }
}

// ---------------------------------------------------------------------------
// CDialog

CDialog::CDialog() {}

// MAKEINTRESOURCEA turns the numeric ID into a resource name, and the same ID doubles as the help
// ID.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {}

HWND CDialog::GetSafeOwner(CWnd* pParent)
{
    HWND hOwner = pParent->GetSafeHwnd();
    if (!hOwner) {
        // The main window owns the dialogs of its own thread only: a worker's
        // dialog has no owner, so the main window stays usable meanwhile.
        CWnd* pMain = AfxGetMainWnd();
        HWND hMain = pMain ? pMain->GetSafeHwnd() : nullptr;
        // Compares the thread that created the main window with the calling thread.
        if (hMain && ::GetWindowThreadProcessId(hMain, nullptr) == ::GetCurrentThreadId())
            hOwner = hMain;
    }
    // An owner must be a top-level window, so a child's parent chain is climbed; a button inside a
    // frame yields the frame.
    while (hOwner && (::GetWindowLongPtrA(hOwner, GWL_STYLE) & WS_CHILD))
        hOwner = ::GetParent(hOwner);
    return hOwner;
}

INT_PTR CDialog::DoModal()
{
    // Only the default constructor leaves no template; DoModal then fails at once with -1 and
    // creates nothing.
    if (!m_lpszTemplateName)
        return -1;
    HWND hOwner = GetSafeOwner(m_pParentWnd);
    CWndCreation creation(this);    // the dialog window is subclassed as it is made
    // Runs its own message loop until EndDialog and returns the nResult passed there; DialogProc
    // finds the object by handle, not through this lParam.
    return ::DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, hOwner, DialogProc, (LPARAM)this);
}

// The dialog manager's procedure: only WM_INITDIALOG needs it; everything
// else has already been offered to the object by the subclass.
INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // FALSE means unhandled, so the dialog manager does its default processing.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    // With no object attached, TRUE still lets the dialog set the default focus.
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

void CDialog::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open so the user can correct the input.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------
// CFileDialog

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    // Set in the body because CDialog's default constructor is used.
    m_pParentWnd = pParentWnd;
    m_szFileName[0] = 0;
    m_szFileTitle[0] = 0;
    std::memset(&m_ofn, 0, sizeof m_ofn);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpstrFile = m_szFileName;
    // sizeof of this char array equals its length in characters for the ANSI structure.
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = lpszDefExt;
    // Without OFN_ENABLEHOOK lpfnHook would be ignored, and without OFN_EXPLORER the hook would
    // not receive the CDN_ notifications that HookProc dispatches.
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = (LPARAM)this;
    // lstrcpynA truncates a longer name and still NUL-terminates it.
    if (lpszFileName)
        lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
    if (lpszFilter) {
        // "Shown|pattern|...|" becomes "Shown\0pattern\0...\0" (and the final NUL).
        std::string filter(lpszFilter);
        for (char& ch : filter)
            if (ch == '|')
                ch = '\0';
        m_strFilter = CString(filter);
        // The structure keeps only a pointer, so the member m_strFilter holds the storage for the
        // object's whole life.
        m_ofn.lpstrFilter = m_strFilter;
    }
}

CFileDialog::~CFileDialog()
{
    Detach();
}

INT_PTR CFileDialog::DoModal()
{
    // Owner, hook and lCustData are set again before each run, so changes the caller made to m_ofn
    // after construction cannot stop HookProc from finding this object.
    m_ofn.hwndOwner = GetSafeOwner(m_pParentWnd);
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = (LPARAM)this;
    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    // Returns nonzero only when a file was accepted; cancelling and errors both give FALSE.
    BOOL bResult = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    // With m_hWnd cleared, GetDialogHwnd returns null and the getters read the result from the
    // buffer instead.
    Detach();
    return bResult ? IDOK : IDCANCEL;
}

UINT_PTR CALLBACK CFileDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The hooked child dialog stands for the object while the dialog runs.
        OPENFILENAMEA* pOfn = (OPENFILENAMEA*)lParam;
        // For an Explorer hook, lParam of WM_INITDIALOG is the OPENFILENAMEA whose lCustData
        // carries the object.
        if (CFileDialog* pDlg = pOfn ? (CFileDialog*)pOfn->lCustData : nullptr) {
            pDlg->Detach();
            // Attaching the child dialog lets FromHandlePermanent find the object for every later
            // message.
            pDlg->Attach(hWnd);
        }
        return FALSE;
    }
    CFileDialog* pDlg = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(hWnd));
    // Messages for a window with no attached object are left unhandled.
    if (!pDlg)
        return 0;
    switch (message) {
    case WM_NOTIFY: {
        OFNOTIFYA* pNotify = (OFNOTIFYA*)lParam;
        switch (pNotify->hdr.code) {
        case CDN_INITDONE: pDlg->OnInitDone(); break;
        case CDN_SELCHANGE: pDlg->OnFileNameChange(); break;
        case CDN_FOLDERCHANGE: pDlg->OnFolderChange(); break;
        case CDN_TYPECHANGE: pDlg->OnTypeChange(); break;
        case CDN_FILEOK: {
            BOOL bRefuse = pDlg->OnFileNameOK();
            ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, bRefuse);
            return bRefuse;
        }
        }
        break;
    }
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message, so the object stops referring to the handle
        // here.
        pDlg->Detach();
        break;
    }
    return 0;
}

void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
// The default accepts every name.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

namespace {
// A CDM_ query of the running dialog window, or null when it answers none.
bool QueryDialog(HWND hDlg, UINT nMsg, CString& rResult)
{
    if (!hDlg)
        return false;
    int nLen = (int)::SendMessageA(hDlg, nMsg, 0, 0);
    // Zero or a negative count means the dialog gave no answer, so callers fall back to m_ofn.
    if (nLen <= 0)
        return false;
    std::string buffer((size_t)nLen + 1, '\0');
    ::SendMessageA(hDlg, nMsg, (WPARAM)buffer.size(), (LPARAM)&buffer[0]);
    rResult = CString(buffer.c_str());
    return true;
}

CString NameOfPath(const CString& strPath)
{
    // ReverseFind gives -1 when a separator is absent; with neither present, Mid(0) returns the
    // whole string, and for "C:\a/b.txt" it returns "b.txt".
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    return strPath.Mid(nSlash + 1);
}
} // namespace

CString CFileDialog::GetPathName() const
{
    CString str;
    if (QueryDialog(GetDialogHwnd(), CDM_GETFILEPATH, str))
        return str;
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString str;
    if (QueryDialog(GetDialogHwnd(), CDM_GETSPEC, str))
        return str;
    return NameOfPath(CString(m_ofn.lpstrFile));
}

CString CFileDialog::GetFileExt() const
{
    CString strName = GetFileName();
    // "archive.tar.gz" gives "gz", and GetFileTitle gives "archive.tar"; a name without a dot has
    // no extension.
    int nDot = strName.ReverseFind('.');
    return nDot < 0 ? CString() : strName.Mid(nDot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString strName = GetFileName();
    int nDot = strName.ReverseFind('.');
    return nDot < 0 ? strName : strName.Left(nDot);
}

CString CFileDialog::GetFolderPath() const
{
    CString str;
    if (QueryDialog(GetDialogHwnd(), CDM_GETFOLDERPATH, str))
        return str;
    CString strPath(m_ofn.lpstrFile);
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    // "C:\dir\f.txt" gives "C:\dir"; a bare name gives an empty folder.
    return nSlash < 0 ? CString() : strPath.Left(nSlash);
}

POSITION CFileDialog::GetStartPosition() const
{
    // The position is a pointer into the buffer; an empty buffer starts with null, so iteration
    // ends at once.
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* pBuffer = m_ofn.lpstrFile;
    const char* pEnd = pBuffer + m_ofn.nMaxFile;
    const char* p = (const char*)pos;
    auto after = [pEnd](const char* q) {    // the byte after q's NUL, within the buffer
        while (q < pEnd && *q)
            ++q;
        // A name with no NUL before the buffer end yields pEnd, so scanning never reads past
        // nMaxFile bytes.
        return q < pEnd ? q + 1 : pEnd;
    };

    // A position outside the buffer ends the iteration with an empty string.
    if (!p || p < pBuffer || p >= pEnd) {
        pos = nullptr;
        return CString();
    }
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
        pos = nullptr;
        return CString(pBuffer);
    }
    if (p == pBuffer) {
        // "folder\0name1\0name2\0\0", or one full path and "\0\0".
        const char* pFirstName = after(pBuffer);
        // An empty name right after the first string means a single file was chosen, and the
        // buffer holds its full path.
        if (pFirstName >= pEnd || *pFirstName == '\0') {
            pos = nullptr;
            return CString(pBuffer);
        }
        p = pFirstName;
    }
    // Excludes the NUL: for "a.txt\0", after(p) is p+6, so the length is 5.
    CString strName(p, (int)(after(p) - p - 1));
    const char* pNext = after(p);
    // The empty string of the closing double NUL ends the iteration.
    pos = (pNext < pEnd && *pNext) ? (POSITION)pNext : nullptr;

    // A name typed as a full path stands for itself.
    if ((strName.GetLength() > 1 && strName[1] == ':') || (strName.GetLength() > 1 && strName[0] == '\\' && strName[1] == '\\'))
        return strName;
    CString strFolder(pBuffer);
    // Example: folder "C:\" with "x.txt" gives "C:\x.txt", while "C:\dir" gets a separator and
    // gives "C:\dir\x.txt".
    if (strFolder.GetLength() > 0 && strFolder[strFolder.GetLength() - 1] == '\\')
        return strFolder + strName;
    return strFolder + "\\" + strName;
}
