// The source list in stage 0: adding files through the multiple-selection
// open dialog, the rule that keeps a file from being listed twice, and the
// two remove commands.
#include "WizardView.h"

#include "ListColumns.h"
#include "MessageTexts.h"
#include "MultiFileDialog.h"

#include <string>

void CWizardView::AddPickedFiles()
{
    CMultiFileDialog dlg(TRUE, "*.doc", nullptr, OFN_ALLOWMULTISELECT,
                         "Word Files (*.doc)|*.doc||", nullptr);
    if (dlg.DoModal() != IDOK)
        return;

    POSITION pos = dlg.GetStartPosition();
    while (pos != nullptr) {
        const CString strPicked = dlg.GetNextPathName(pos);
        ::Sleep(20);

        // Shared with nobody: a file another program holds open is not
        // taken, and neither is any file picked after it.
        CFile file;
        if (!file.Open(strPicked, CFile::modeRead | CFile::shareExclusive))
            break;
        const CString strName = file.GetFileName();
        const ULONGLONG nLength = file.GetLength();
        const CString strPath = file.GetFilePath();
        CFileStatus status;
        file.GetStatus(status);
        file.Close();

        // The length in decimal, as "%d" writes it; formatted unsigned and
        // 64-bit so that a file of 2 GB or more does not show a negative size.
        const CString strLength(std::to_string(nLength));

        if (IsAlreadyListed(strPath)) {
            ShowMessage(kAlreadyAdded, MB_ICONINFORMATION | MB_SETFOREGROUND);
            continue;
        }
        m_listSource.InsertItem(0, "");
        m_listSource.SetItemText(0, COL_NAME, strName);
        m_listSource.SetItemText(0, COL_LOCATION, strPath);
        m_listSource.SetItemText(0, COL_SIZE, strLength + "  bytes");
        m_listSource.SetItemText(0, COL_CREATED, status.m_ctime.Format("%a, %b %d, %Y"));
        m_listSource.SetCheck(0, TRUE);
    }
}

BOOL CWizardView::IsAlreadyListed(const CString& strPath)
{
    // Byte for byte and case-sensitive: equal multi-byte texts are equal
    // byte sequences, so no character-wise comparison is needed.
    const int nCount = m_listSource.GetItemCount();
    for (int i = 0; i < nCount; ++i)
        if (m_listSource.GetItemText(i, COL_LOCATION) == strPath)
            return TRUE;
    return FALSE;
}

void CWizardView::RemoveTickedSourceRows()
{
    if (m_listSource.GetItemCount() == 0) {
        ShowMessage(kNothingToRemove, MB_ICONWARNING);
        return;
    }
    if (!AnyRowTicked(m_listSource)) {
        ShowMessage(kTickToRemove, MB_ICONWARNING);
        return;
    }
    if (ShowMessage(kConfirmRemove, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // From the last row up, so deleting a row moves none still to visit.
    for (int i = m_listSource.GetItemCount() - 1; i >= 0; --i)
        if (m_listSource.GetCheck(i))
            m_listSource.DeleteItem(i);
}

void CWizardView::RemoveAllSourceRows()
{
    const int nCount = m_listSource.GetItemCount();
    if (nCount == 0) {
        ShowMessage(kNothingToDelete, MB_ICONWARNING);
        return;
    }
    for (int i = 0; i < nCount; ++i)
        m_listSource.DeleteItem(0);
}
