// Dialogs and common dialogs: CDialog (modal, from a template resource,
// with dialog data exchange), CDataExchange with DDX_Text and DDX_Check,
// and CFileDialog (the Explorer-style open and save dialogs).
#pragma once

#include "Window.h"
#include <commdlg.h>

// The direction and the dialog of one UpdateData.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;    // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    // The control nIDC of the dialog (null when it has none).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
};

// The text of control nIDC.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The check state of button nIDC: 0, 1 (BST_CHECKED) or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual ~CDialog();

    // Runs the dialog until EndDialog; returns its result (IDOK, IDCANCEL,
    // or -1 when it could not be created). With no parent given the owner
    // is the main window, when it belongs to the calling thread, else none.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // WM_INITDIALOG: moves the members into the controls (UpdateData(FALSE)).
    // TRUE lets the dialog put the focus on its first tab stop.
    virtual BOOL OnInitDialog();
    // IDOK: takes the controls' values (UpdateData(TRUE)); ends with IDOK
    // only when that succeeded.
    virtual void OnOK();
    // IDCANCEL (Escape, the close box): ends with IDCANCEL, no exchange.
    virtual void OnCancel();

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1); }
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // The owner of a modal window started from this thread: the top-level
    // window of pParent, else the main window if it is this thread's.
    static HWND GetSafeOwner(CWnd* pParent);
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// Open and save dialogs. The library adds OFN_EXPLORER, OFN_ENABLEHOOK
// and OFN_ENABLESIZING to the caller's flags. m_hWnd is the hooked child
// dialog while the dialog runs; the dialog window itself is its parent
// (GetParent(), GetDialogHwnd()), the one that answers CDM_ messages.
class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: pairs of "shown|pattern|", ending in "|".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog();

    // IDOK or IDCANCEL (also when the dialog failed; see CommDlgExtendedError).
    virtual INT_PTR DoModal() override;

    CString GetPathName() const;    // the full path of the (first) chosen file
    CString GetFileName() const;    // its name with extension
    CString GetFileExt() const;
    CString GetFileTitle() const;   // its name without extension
    CString GetFolderPath() const;  // the folder shown (while the dialog runs)

    // The chosen files: the buffer holds one full path, or with
    // OFN_ALLOWMULTISELECT "folder\0name1\0name2\0\0".
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // The Explorer dialog window (parent of the hooked child), while it runs.
    HWND GetDialogHwnd() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

    OPENFILENAMEA m_ofn;

protected:
    // Notifications from the dialog while it runs.
    virtual void OnInitDone();
    virtual void OnFileNameChange();    // CDN_SELCHANGE
    virtual void OnFolderChange();      // CDN_FOLDERCHANGE
    virtual void OnTypeChange();        // CDN_TYPECHANGE
    virtual BOOL OnFileNameOK();        // CDN_FILEOK: TRUE refuses the name

    static UINT_PTR CALLBACK HookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_bOpenFileDialog;
    CString m_strFilter;                // '|' turned into NUL bytes
    char m_szFileTitle[64];
    char m_szFileName[_MAX_PATH];       // the standard 260-character buffer
};
