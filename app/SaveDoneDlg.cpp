#include "SaveDoneDlg.h"

#include "PaintedLabel.h"
#include "resource.h"

#include <algorithm>

namespace {

// The first line heads the dialog, the second stands above the folder
// edit, the third right of the check box as its label. The trailing blank
// of the second is the program's own.
const PaintedLine kLines[] = {
    {"Finished Saving Files..", {10, 10, 300, 30}, RGB(234, 238, 229)},
    {"The Files have been saved in ", {10, 35, 300, 55}, RGB(227, 236, 215)},
    {"View saved files", {45, 95, 200, 120}, RGB(212, 231, 184)},
};
const int kLineCount = (int)(sizeof kLines / sizeof kLines[0]);
const int kFolderLine = 1;

// The line above the folder when some files of the batch were not saved:
// the saved ones, then all of them.
const char kSomeSavedFormat[] = "%d of %d Files have been saved in ";

}  // namespace

BEGIN_MESSAGE_MAP(CSaveDoneDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CSaveDoneDlg::CSaveDoneDlg()
    : CDialog(IDD_SAVE_DONE), m_bViewSavedFiles(TRUE), m_nSavedFiles(0), m_nFiles(0)
{
}

void CSaveDoneDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_VIEW_SAVED_FILES, m_bViewSavedFiles);
    DDX_Text(pDX, IDC_SAVED_FOLDER, m_strFolderText);
}

// Escape and the close box end the dialog without an exchange, so the
// box's state is taken only by OK; otherwise the flag stays TRUE.
BOOL CSaveDoneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SAVED_FOLDER, m_strFolderText);
    return TRUE;
}

void CSaveDoneDlg::OnPaint()
{
    PaintedLine lines[kLineCount];
    std::copy(kLines, kLines + kLineCount, lines);
    CString strSomeSaved;
    if (m_nSavedFiles != m_nFiles) {
        strSomeSaved.Format(kSomeSavedFormat, m_nSavedFiles, m_nFiles);
        lines[kFolderLine].lpszText = strSomeSaved;
    }
    CPaintDC dc(this);
    PaintDialogLines(this, dc, "Times New Roman", 17, lines, kLineCount);
}
