#include "SettingsDlg.h"

#include "PaintedLabel.h"
#include "resource.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

// The labels stand left of the suffix edit and above the folder edit.
// "Set \"Suffix \" ..." is the program's own text, odd blank included.
const PaintedLine kLabels[] = {
    {"Set \"Suffix \" for repaired files.", {20, 25, 300, 50}, RGB(231, 237, 222)},
    {"Path for saving repaired file(s)", {20, 65, 300, 80}, RGB(221, 234, 202)},
};

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg()
    : CDialog(IDD_SETTINGS)
{
}

void CSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SUFFIX, m_strSuffixText);
    DDX_Text(pDX, IDC_FOLDER, m_strFolderText);
}

// The folder browser puts its choice into the folder edit only; the
// members change when the dialog ends with OK.
void CSettingsDlg::OnBrowse()
{
    // The shell's folder browser wants COM on this thread; the program
    // starts it nowhere else, so it is started and ended around the call.
    const HRESULT hrCom = ::CoInitialize(nullptr);

    // Both buffers have the MAX_PATH characters the shell writes into them
    // at most: a smaller one would let a long folder name run past its end.
    char szDisplayName[MAX_PATH] = {0};
    BROWSEINFOA bi = {};
    bi.hwndOwner = m_hWnd;
    bi.pidlRoot = nullptr;              // the desktop
    bi.pszDisplayName = szDisplayName;
    bi.lpszTitle = "Select Folder";
    bi.ulFlags = 0;
    bi.lpfn = nullptr;
    if (LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi)) {
        char szPath[MAX_PATH] = {0};
        // A virtual folder (the Control Panel, the printers) has no path in
        // the file system: the edit keeps what it had.
        if (::SHGetPathFromIDListA(pidl, szPath))
            SetDlgItemText(IDC_FOLDER, szPath);
        ::CoTaskMemFree(pidl);
    }

    if (SUCCEEDED(hrCom))
        ::CoUninitialize();
}

void CSettingsDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintDialogLines(this, dc, "verdana", 13, kLabels, (int)(sizeof kLabels / sizeof kLabels[0]));
}
